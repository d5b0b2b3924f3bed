/*
 * Reports whether mutter's experimental-features list in GSettings contains
 * "scale-monitor-framebuffer".
 */
#include <gio/gio.h>

#include <cstring>

#include "desktop/gnome_layout.h"

namespace tessarin {

bool gnomeScalesMonitorFramebuffers() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return false;
    // The schema is looked up in the installed sources first, with TRUE also searching their
    // parents. g_settings_new on a missing schema aborts the process.
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, "org.gnome.mutter", TRUE);
    if (!schema) return false;
    bool scales = false;
    // The key is checked for the same reason: reading an absent key is fatal in GLib.
    if (g_settings_schema_has_key(schema, "experimental-features")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        gchar** features = g_settings_get_strv(settings, "experimental-features");
        // The strv is null-terminated, and a null list is guarded as well.
        for (gchar** f = features; f && *f; ++f) {
            if (std::strcmp(*f, "scale-monitor-framebuffer") == 0) scales = true;
        }
        g_strfreev(features);
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return scales;
}

}  // namespace tessarin
