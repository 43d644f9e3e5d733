// Build-time generator of the benchmark's help source: about 1 MB of text in many topics, with
// styles, links and accented words, and a 400 x 300 screenshot-like picture.
//   make_bench_help <folder>   writes <folder>/big.tls and <folder>/pic400.png
#include <wx/image.h>
#include <wx/init.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

// Vocabulary that the text is drawn from at random; several entries carry accented letters or ß,
// so the help source holds non-ASCII words.
const char* const Words[] = {
    "block",
    "script",
    "target",
    "device",
    "worksheet",
    "parameter",
    "event",
    "action",
    "flow",
    "store",
    "export",
    "compiler",
    "relay",
    "button",
    "signal",
    "timer",
    "value",
    "number",
    "text",
    "choice",
    "palette",
    "drag",
    "drop",
    "undo",
    "redo",
    "focus",
    "grid",
    "help",
    "topic",
    "search",
    "link",
    "picture",
    "caf\u00E9",
    "\u00E9t\u00E9",
    "stra\u00DFe",
    "na\u00EFve",
    "r\u00E9sum\u00E9",
    "the",
    "a",
    "of",
    "and",
    "with",
    "when",
    "then",
    "configuration",
    "connection",
};

// One linear congruential step: the seed is updated in place (wrapping modulo 2^32) and its top 24
// bits are returned, since the low bits of such a generator repeat with short periods.
uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks a usage error; 1 marks a failed write.
    if (argc != 2) {
        fprintf(stderr, "usage: make_bench_help FOLDER\n");
        return 2;
    }
    // The toolkit must be initialised before an image handler is added or a PNG is saved.
    wxInitializer init;
    wxImage::AddHandler(new wxPNGHandler);
    const std::string dir = argv[1];

    // A window-like picture: title bar, panels, gradients and text-like speckles.
    wxImage img(400, 300);
    // A fixed seed makes every run write the same picture and text. The text draws continue from
    // wherever the picture left the seed.
    uint32_t seed = 7;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            unsigned char r = 240, g = 240, b = 235;
            // Title bar, rows 0 to 23: at y = 23 the colour is 109, 149, 206, so no channel passes
            // 255.
            if (y < 24) {
                r = 40 + y * 3;
                g = 80 + y * 3;
                b = 160 + y * 2;
            } else if (x > 20 && x < 180 && y > 40 && y < 280) {
                r = g = b = 255;
                // Rows where (y - 44) % 14 < 8 form 8-pixel lines with 6-pixel gaps. Each pixel
                // draws its own line end, so the edges are ragged, and about one pixel in three is
                // darkened. The draws are short-circuited, so how many are taken varies per pixel.
                if ((y - 44) % 14 < 8 && x < 40 + (int)(Next(seed) % 140) && Next(seed) % 3 == 0)
                    r = g = b = 30;
            } else if (x > 200 && x < 380 && y > 40 && y < 200) {
                // Gradient panel: at x = 379, y = 199 the colour is 111, 141, 250.
                r = 200 - (x - 200) / 2;
                g = 220 - (y - 40) / 2;
                b = 250;
            }
            img.SetRGB(x, y, r, g, b);
        }
    if (!img.SaveFile(wxString::FromUTF8((dir + "/pic400.png").c_str()), wxBITMAP_TYPE_PNG))
        return 1;

    std::string out = "% Generated for the benchmarks.\n@picture shot pic400.png center\n";
    const size_t words = sizeof Words / sizeof *Words;
    int topic = 0;
    // Only whole topics are added, so the file ends somewhat past 1,000,000 bytes.
    while (out.size() < 1000000) {
        ++topic;
        out += "@topic " + std::to_string(topic) + " Topic number " + std::to_string(topic) + "\n";
        for (int p = 0; p < 40; ++p) {
            std::string para;
            // Each paragraph has 12 to 31 words.
            const int n = 12 + Next(seed) % 20;
            for (int w = 0; w < n; ++w) {
                const char* word = Words[Next(seed) % words];
                // Roll 0 (1 in 40) makes the word bold. Roll 1 makes it a link, except in topic 1,
                // where topic - 1 would be a zero divisor. In topic 5, for example, the link
                // target is 1 + draw % 4, so 1 to 4.
                const uint32_t roll = Next(seed) % 40;
                if (!para.empty())
                    para += ' ';
                if (roll == 0)
                    para += std::string("{b ") + word + "}";
                else if (roll == 1 && topic > 1)
                    para +=
                        "{link " + std::to_string(1 + Next(seed) % (topic - 1)) + " " + word + "}";
                else
                    para += word;
            }
            out += para + ".\n\n";
        }
        // Only the first topic shows the picture declared at the top.
        if (topic == 1)
            out += "{pic shot}\n\n";
    }
    // Binary mode writes each "\n" as one byte, so the size is exactly out.size().
    FILE* f = fopen((dir + "/big.tls").c_str(), "wb");
    if (!f || fwrite(out.data(), 1, out.size(), f) != out.size()) {
        if (f)
            fclose(f);
        return 1;
    }
    // Closing flushes buffered data, so a failure here is still a failed write.
    return fclose(f) == 0 ? 0 : 1;
}
