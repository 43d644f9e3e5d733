/*
 * Measures, as GTK has laid it out now, whether a control's text fits the room it is given: a text
 * field, or a combo box's own field, by the width of its laid-out text against its text area, and
 * a combo box without a field by its allocated width against its natural width. The measures go
 * into `why` for the failure message.
 */
#include "TextFit.h"

#include <gtk/gtk.h>
#include <wx/window.h>

#include <sstream>

namespace guitest
{

bool ShowsWholeText(wxWindow* control, std::string* why)
{
    std::ostringstream out;
    bool whole = false;
    // A null control has no widget, so it ends up reported as not a text field, with false.
    GtkWidget* widget = control ? GTK_WIDGET(control->GetHandle()) : nullptr;
    GtkEntry* entry = nullptr;
    if (widget && GTK_IS_ENTRY(widget))
        entry = GTK_ENTRY(widget);
    else if (widget && GTK_IS_COMBO_BOX(widget) &&
             gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget)))
        entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(widget)));

    if (entry) {
        // The laid-out text against the room the field gives it, both as the toolkit has them now.
        PangoRectangle logical = {};
        pango_layout_get_pixel_extents(gtk_entry_get_layout(entry), nullptr, &logical);
        GdkRectangle area = {};
        gtk_entry_get_text_area(entry, &area);
        whole = logical.width <= area.width;
        out << "text " << logical.width << " px wide in a text area of " << area.width << " px";
    } else if (widget && GTK_IS_COMBO_BOX(widget)) {
        int least = 0, natural = 0;
        gtk_widget_get_preferred_width(widget, &least, &natural);
        const int given = gtk_widget_get_allocated_width(widget);
        // A combo box given 120 px against a natural 150 px yields false.
        whole = given >= natural;
        out << "list given " << given << " px of the " << natural << " px its items need";
    } else {
        out << "not a text field or list control";
    }
    if (why)
        *why = out.str();
    return whole;
}

} // namespace guitest
