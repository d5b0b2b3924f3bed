// GNOME's custom shortcuts through GSettings (GIO), as GNOME's keyboard settings keep them.
#include <gio/gio.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shortcuts/gnome_shortcut_rules.h"
#include "shortcuts/gnome_shortcuts.h"

namespace tessarin {

namespace {

// The list key holds the dconf paths of all custom entries, the user's and the program's; each
// entry's name, command and binding live in an entry-schema instance at its own path.
const char* const kListSchema = "org.gnome.settings-daemon.plugins.media-keys";
const char* const kEntrySchema = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const char* const kListKey = "custom-keybindings";
// These are the keys reset when an entry is removed.
const char* const kEntryKeys[3] = {"name", "command", "binding"};

// Deleters let unique_ptr release GLib's references.
struct SchemaUnref {
    void operator()(GSettingsSchema* s) const { g_settings_schema_unref(s); }
};
struct ObjectUnref {
    void operator()(gpointer o) const { g_object_unref(o); }
};
using Schema = std::unique_ptr<GSettingsSchema, SchemaUnref>;
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

// Takes ownership of a GLib-allocated string and frees it; null gives an empty string.
std::string takeString(gchar* text) {
    std::string s = text ? text : "";
    g_free(text);
    return s;
}

// Takes ownership of a null-terminated GLib string array and frees it; a null list gives an empty
// vector.
std::vector<std::string> takeStrings(gchar** list) {
    std::vector<std::string> v;
    for (gchar** p = list; p && *p; ++p) v.emplace_back(*p);
    g_strfreev(list);
    return v;
}

class GioGnomeShortcuts : public GnomeShortcuts {
  public:
    GioGnomeShortcuts(Schema list, Schema entry) : entrySchema_(std::move(entry)) {
        list_.reset(g_settings_new_full(list.get(), nullptr, nullptr));
    }
    // No g_settings_sync() here: every write is followed by settle() on a pool thread (see
    // DesktopShortcuts::writeGnome), which holds this object until dconf has stored the change,
    // and the program's end waits for the pool. A sync here found nothing left to wait for.

    Entries read() override {
        Entries entries;
        const std::vector<std::string> paths =
            takeStrings(g_settings_get_strv(list_.get(), kListKey));
        for (int action = 0; action < 3; ++action) {
            const std::string path = gnomeEntryPath(action);
            // An entry counts only when its path is in the list; keys stored at an unlisted path
            // are ignored and that slot stays empty.
            if (std::find(paths.begin(), paths.end(), path) == paths.end()) continue;
            Settings s = entrySettings(path);
            entries[static_cast<std::size_t>(action)] =
                Entry{takeString(g_settings_get_string(s.get(), "name")),
                      takeString(g_settings_get_string(s.get(), "command")),
                      takeString(g_settings_get_string(s.get(), "binding"))};
        }
        return entries;
    }

    bool write(const Entries& entries) override {
        std::vector<std::string> paths = takeStrings(g_settings_get_strv(list_.get(), kListKey));
        bool ok = true;
        for (int action = 0; action < 3; ++action) {
            const std::string path = gnomeEntryPath(action);
            // Settings are opened for each of the three paths, since an absent entry still needs
            // its keys reset.
            Settings s = entrySettings(path);
            const auto& entry = entries[static_cast<std::size_t>(action)];
            // Removing the path first and pushing it back only for a present entry keeps it in the
            // list once and drops it for an empty one. For example, [user1, capture, user2] with
            // only capture wanted becomes [user1, user2, capture]; the user's paths keep their
            // order.
            paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
            if (entry) {
                // Each call comes before `&& ok`, so every key is still written after an earlier
                // failure.
                ok = g_settings_set_string(s.get(), "name", entry->name.c_str()) && ok;
                ok = g_settings_set_string(s.get(), "command", entry->command.c_str()) && ok;
                ok = g_settings_set_string(s.get(), "binding", entry->binding.c_str()) && ok;
                paths.push_back(path);
            } else {
                // Each key is reset to the schema default, so no values of the program's are left
                // behind at that path.
                for (const char* key : kEntryKeys) g_settings_reset(s.get(), key);
            }
        }
        std::vector<const gchar*> list;
        for (const std::string& p : paths) list.push_back(p.c_str());
        // g_settings_set_strv needs a null-terminated array; the pointers stay valid while paths
        // lives.
        list.push_back(nullptr);
        ok = g_settings_set_strv(list_.get(), kListKey, list.data()) && ok;
        return ok;
    }

    // g_settings_sync blocks until pending writes have reached the backend.
    void settle() override { g_settings_sync(); }

    bool kept() const {
        GObject* backend = nullptr;
        // g_object_get returns a new reference to the backend, hence the unref below.
        g_object_get(list_.get(), "backend", &backend, nullptr);
        const bool inMemory =
            backend && std::strcmp(G_OBJECT_TYPE_NAME(backend), "GMemorySettingsBackend") == 0;
        if (backend) g_object_unref(backend);
        // A missing backend or GLib's in-memory backend both mean writes would not persist.
        return backend && !inMemory;
    }

  private:
    Settings entrySettings(const std::string& path) const {
        return Settings(g_settings_new_full(entrySchema_.get(), nullptr, path.c_str()));
    }

    Schema entrySchema_;
    Settings list_;
};

bool hasKeys(GSettingsSchema* schema, std::initializer_list<const char*> keys) {
    return std::all_of(keys.begin(), keys.end(), [schema](const char* key) {
        return g_settings_schema_has_key(schema, key);
    });
}

}  // namespace

// Looking up both schemas and their keys first means a missing schema or key yields no object,
// rather than a GSettings failure on first use.
std::unique_ptr<GnomeShortcuts> GnomeShortcuts::open() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return nullptr;
    // TRUE also searches the parent schema sources.
    Schema list(g_settings_schema_source_lookup(source, kListSchema, TRUE));
    Schema entry(g_settings_schema_source_lookup(source, kEntrySchema, TRUE));
    if (!list || !entry || !hasKeys(list.get(), {kListKey}) ||
        !hasKeys(entry.get(), {"name", "command", "binding"})) {
        return nullptr;
    }
    auto shortcuts = std::make_unique<GioGnomeShortcuts>(std::move(list), std::move(entry));
    // Without dconf GLib keeps settings in memory only: GNOME would never see them.
    if (!shortcuts->kept()) return nullptr;
    return shortcuts;
}

}  // namespace tessarin
