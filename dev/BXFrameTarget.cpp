// Target choice, the target definition file and the palettes built from it.
#include "BXFrame.h"

#include "BXApp.h"
#include "BXImages.h"
#include "TargetFile.h"
#include "cfgKit.h"

#include <wx/choicdlg.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <cmath>

namespace
{

struct ImageSet {
    const unsigned char* block;
    unsigned int blockSize;
    const unsigned char* second; // null for events
    unsigned int secondSize;
    const unsigned char* palette;
    unsigned int paletteSize;
};

ImageSet ImageSetOf(const wxString& category, const wxString& key)
{
    if (category == "event")
        return {event_png, event_png_size, nullptr, 0, event_s_png, event_s_png_size};
    if (category == "action")
        return {action_png,       action_png_size, action2_png,
                action2_png_size, action_s_png,    action_s_png_size};
    if (category == "flow" && key.CmpNoCase("else") == 0)
        return {else_png, else_png_size, else2_png, else2_png_size, else_s_png, else_s_png_size};
    if (category == "flow")
        return {flow_png, flow_png_size, flow2_png, flow2_png_size, flow_s_png, flow_s_png_size};
    return {store_png, store_png_size, store2_png, store2_png_size, store_s_png, store_s_png_size};
}

// The toolkit's single-choice dialog with its list 200 x 150 pixels: the list's scroll bar is
// always shown, and a list only as high as two or three labels squeezes it below the toolkit's
// minimum, which the toolkit reports on the terminal.
class TargetChoiceDialog : public wxSingleChoiceDialog
{
public:
    TargetChoiceDialog(wxWindow* parent, const wxArrayString& labels)
        : wxSingleChoiceDialog(parent, "Please select the target device or model.",
                               "Target selection", labels)
    {
        if (m_listbox && GetSizer()) {
            // 200 x 150 at least, wider when a label would be cut.
            m_listbox->SetMinSize(wxSize(std::max(200, m_listbox->GetBestSize().x), 150));
            GetSizer()->SetSizeHints(this);
            Centre(wxBOTH);
        }
        SetSelection(0);
    }
};

// The toolkit cannot draw a scroll bar shorter than its arrows and slider and complains on the
// terminal when a window gives it less; a palette page squeezed that far (a small window, a sash
// near the edge) shows no bar in that direction and still scrolls by the wheel.
void KeepScrollBarsDrawable(wxScrolledWindow* page)
{
    constexpr int smallest = 80;
    page->Bind(wxEVT_SIZE, [page](wxSizeEvent& event) {
        const wxSize size = event.GetSize();
        page->ShowScrollbars(size.x < smallest ? wxSHOW_SB_NEVER : wxSHOW_SB_DEFAULT,
                             size.y < smallest ? wxSHOW_SB_NEVER : wxSHOW_SB_DEFAULT);
        event.Skip();
    });
}

// Draws text in white onto a bitmap; with `width`, also measures it in that font (0 when the
// bitmap cannot be drawn on).
void DrawCaption(wxBitmap* bitmap, const wxString& text, const wxFont& font, double x, double y,
                 double* width = nullptr)
{
    if (width)
        *width = 0;
    if (!bitmap || !bitmap->IsOk())
        return;
    wxMemoryDC dc(*bitmap);
    wxGraphicsContext* gc = wxGraphicsContext::Create(dc);
    if (!gc)
        return;
    gc->SetFont(font, *wxWHITE);
    gc->DrawText(text, x, y);
    if (width) {
        double h = 0;
        gc->GetTextExtent(text, width, &h);
    }
    delete gc;
    dc.SelectObject(wxNullBitmap);
}

} // namespace

void BXFrame::SettleTarget(cfgKit& settings)
{
    const wxString folder = theApp ? theApp->TargetFolder : wxString();
    TargetName = settings.gets("Settings", "TargetModel", "");
    TargetProblem.clear();
    if (TargetInstalled(folder, TargetName))
        return;

    const TargetList targets = ListTargets(folder);
    if (TargetName.empty()) {
        ChooseTarget(settings, targets, false);
    } else if (!targets.names.IsEmpty()) {
        // The target of the settings has gone: say so, and let the user choose among those that
        // are there (also the only one, which the user should see replace the old).
        wxMessageBox(MissingTargetText(folder, TargetName, targets), "Tessel Designer",
                     wxOK | wxICON_WARNING | wxCENTRE, this);
        ChooseTarget(settings, targets, true);
    }
    // A target that is still missing keeps its name in the settings, so that it is used again
    // once it is installed; until then nothing can be built.
    if (!TargetInstalled(folder, TargetName))
        TargetProblem = MissingTargetText(folder, TargetName, targets) +
                        "\n\nWithout a target the palettes are empty and no script can be built.";
}

void BXFrame::ChooseTarget(cfgKit& settings, const TargetList& targets, bool always)
{
    TargetName.clear();
    const wxArrayString& names = targets.names;
    if (names.GetCount() == 1 && !always) {
        TargetName = names[0];
    } else if (!names.IsEmpty()) {
        TargetChoiceDialog dialog(this, targets.labels);
        const int choice = dialog.ShowModal() == wxID_OK ? dialog.GetSelection() : -1;
        if (choice >= 0 && choice < (int)names.GetCount())
            TargetName = names[choice];
    }
    settings.put("Settings", "TargetModel", TargetName);
}

void BXFrame::TellTargetProblem()
{
    if (!TargetProblem.empty())
        wxMessageBox(TargetProblem, "Tessel Designer", wxOK | wxICON_WARNING | wxCENTRE, this);
}

void BXFrame::ReadTargetFile()
{
    for (wxScrolledWindow* page : {m_panelEvents, m_panelActions, m_panelFlow, m_panelStore})
        KeepScrollBarsDrawable(page);
    const wxString folder = theApp ? theApp->TargetFolder : wxString();
    cfgKit target(TargetFilePath(folder, TargetName));
    ReadTarget(target);
}

void BXFrame::ReadTarget(cfgKit& target)
{
    TransferTool = target.gets("Settings", "Transfer", "");
    PropertiesTool = target.gets("Settings", "Properties", "");
    BootSetting = target.gets("Settings", "Boot", "");

    // The names replace those of any target read before: they belong to this target alone.
    SystemFuncs = ReadSystemNames(target);

    struct Category {
        const char* section;
        const char* name;
        wxScrolledWindow* page;
    };
    const Category categories[] = {
        {"Event", "event", m_panelEvents},
        {"Action", "action", m_panelActions},
        {"Flow", "flow", m_panelFlow},
        {"Store", "store", m_panelStore},
    };
    for (const Category& c : categories) {
        c.page->Freeze();
        for (int i = 0;; i++) {
            const wxString key = target.getkey(c.section, i);
            if (key.empty())
                break;
            ToolAdd(c.page, key, target.gets(c.section, key, ""), c.name, target);
        }
        c.page->Thaw();
        c.page->Layout();
        c.page->FitInside();
    }

    const wxString shared = target.gets("Settings", "Shared", "");
    if (!shared.empty())
        SharedParams.CreateList(shared);
}

bool BXFrame::ToolAdd(wxScrolledWindow* page, const wxString& key, const wxString& value,
                      const wxString& category, cfgKit& file)
{
    auto* tool = new ToolInfo;
    wxString caption, tooltip;
    SplitKindValue(key, value, &caption, &tooltip);

    const ImageSet set = ImageSetOf(category, key);
    tool->id = KindIdentifier(category, key);

    tool->paletteimage = png2bitmap(set.palette, set.paletteSize);
    DrawCaption(tool->paletteimage, key, Art.FontSmall, 30, 4);

    // The worksheet stretches blocks from the pictures as they were before the caption, so that a
    // long caption is not repeated along a wide block.
    tool->image = png2bitmap(set.block, set.blockSize);
    wxImage bare = tool->image ? tool->image->ConvertToImage() : wxImage();
    double captionWidth = 0;
    DrawCaption(tool->image, caption, Art.FontLarge, 24, 4, &captionWidth);
    tool->width = wxMax(50, (int)std::floor(captionWidth + 0.5) + 36);
    if (tool->image)
        Art.PictureCache.SetBareBody(*tool->image, bare);
    if (set.second) {
        tool->image2 = png2bitmap(set.second, set.secondSize);
        bare = tool->image2 ? tool->image2->ConvertToImage() : wxImage();
        DrawCaption(tool->image2, caption, Art.FontLarge, 24, 4);
        if (tool->image2)
            Art.PictureCache.SetBareBody(*tool->image2, bare);
    }

    tool->key = key;
    tool->category = category;
    tool->tooltip = tooltip;
    tool->flags = 0;

    ReadKindSection(file, category + ":" + key, tool);
    AddKind(tool, page);
    return true;
}

void BXFrame::AddKind(ToolInfo* tool, wxScrolledWindow* page)
{
    wxCHECK_RET(tool, "tool");
    if (page && tool->paletteimage) {
        auto* entry = new wxStaticBitmap(page, tool->id, *tool->paletteimage);
        entry->SetToolTip(tool->tooltip);
        if (page->GetSizer())
            page->GetSizer()->Add(entry, 0, wxALL | wxEXPAND, 5);
        entry->Bind(wxEVT_LEFT_DOWN, &BXFrame::OnToolMouseEvent, this);
        entry->Bind(wxEVT_LEFT_UP, &BXFrame::OnToolMouseEvent, this);
        entry->Bind(wxEVT_MOTION, &BXFrame::OnToolMouseEvent, this);
    }
    tool->next = ToolList.next;
    ToolList.next = tool;
}

void BXFrame::ToolDeleteAll()
{
    DeleteToolList(&ToolList);
    // Cached pictures and item layouts name kinds by address; new kinds may get the same.
    Art.PictureCache.Clear();
}
