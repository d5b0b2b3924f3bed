// The program's GNOME custom shortcuts through GIO, in a private keyfile settings back-end with
// a copy of gnome-settings-daemon's media-keys schemas (GSETTINGS_SCHEMA_DIR, set by CTest).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shortcuts/gnome_shortcut_rules.h"
#include "shortcuts/gnome_shortcuts.h"

namespace tessarin {
namespace {

const char* const kList = "org.gnome.settings-daemon.plugins.media-keys";
const char* const kEntry = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
const std::string kUserPath =
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

bool memoryBackend() {
    const char* backend = std::getenv("GSETTINGS_BACKEND");
    return backend && std::string(backend) == "memory";
}

// The keyfile lives in a folder of the test's own, set before GLib reads the environment.
std::string configDir;
const bool kPrivateConfig = [] {
    char pattern[] = "/tmp/gnome-shortcuts-test-XXXXXX";
    if (const char* dir = mkdtemp(pattern)) {
        configDir = dir;
        setenv("XDG_CONFIG_HOME", dir, 1);
        std::atexit([] { std::filesystem::remove_all(configDir); });
    }
    return true;
}();

GSettings* listSettings() {
    return g_settings_new(kList);
}
GSettings* entrySettings(const std::string& path) {
    return g_settings_new_with_path(kEntry, path.c_str());
}
std::vector<std::string> list() {
    GSettings* s = listSettings();
    gchar** paths = g_settings_get_strv(s, "custom-keybindings");
    std::vector<std::string> v;
    for (gchar** p = paths; *p; ++p) v.emplace_back(*p);
    g_strfreev(paths);
    g_object_unref(s);
    return v;
}
std::string entryValue(const std::string& path, const char* key) {
    GSettings* s = entrySettings(path);
    gchar* value = g_settings_get_string(s, key);
    std::string v = value;
    g_free(value);
    g_object_unref(s);
    return v;
}
// The command as gnome-settings-daemon splits it before it runs it.
std::vector<std::string> argv(const std::string& command) {
    gint argc = 0;
    gchar** args = nullptr;
    std::vector<std::string> v;
    if (!g_shell_parse_argv(command.c_str(), &argc, &args, nullptr)) return v;
    for (gint i = 0; i < argc; ++i) v.emplace_back(args[i]);
    g_strfreev(args);
    return v;
}

class GnomeShortcutsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (memoryBackend()) GTEST_SKIP() << "run with the keyfile back-end";
        // The user's own shortcut, which the program must leave alone.
        GSettings* user = entrySettings(kUserPath);
        g_settings_set_string(user, "name", "Terminal");
        g_settings_set_string(user, "command", "gnome-terminal");
        g_settings_set_string(user, "binding", "<Super>t");
        g_object_unref(user);
        GSettings* s = listSettings();
        const gchar* paths[] = {kUserPath.c_str(), nullptr};
        g_settings_set_strv(s, "custom-keybindings", paths);
        g_object_unref(s);
    }
};

TEST_F(GnomeShortcutsTest, WritesOnlyItsOwnEntriesAndRemovesThemAgain) {
    std::unique_ptr<GnomeShortcuts> gnome = GnomeShortcuts::open();
    ASSERT_TRUE(gnome);
    for (const auto& e : gnome->read()) EXPECT_FALSE(e);

    // A path a shell would take apart: blanks, a quote, a command substitution.
    const std::string program = "/opt/my tools/it's $(id)/tessarin";
    const char* keys[] = {"<Control><Alt>g", "<Control><Alt>s", "<Control><Alt>x"};
    const char* options[] = {"--capture", "--minimise", "--quit"};
    GnomeShortcuts::Entries wanted;
    for (int i = 0; i < 3; ++i) wanted[std::size_t(i)] = gnomeEntry(i, program, "GSX"[i]);
    ASSERT_TRUE(gnome->write(wanted));
    ASSERT_TRUE(gnome->write(wanted));  // again: no second copy in the list
    gnome->settle();                    // what the settings hold from here on

    EXPECT_EQ(list(), (std::vector<std::string>{kUserPath, gnomeEntryPath(0), gnomeEntryPath(1),
                                                gnomeEntryPath(2)}));
    const GnomeShortcuts::Entries read = gnome->read();
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(read[i]) << i;
        EXPECT_EQ(read[i]->binding, keys[i]);
        EXPECT_EQ(entryValue(gnomeEntryPath(int(i)), "binding"), keys[i]);
        EXPECT_EQ(argv(read[i]->command), (std::vector<std::string>{program, options[i]}));
    }

    // Only capture mode kept, then none: the others' keys go back to their defaults.
    ASSERT_TRUE(gnome->write({wanted[0], std::nullopt, std::nullopt}));
    EXPECT_EQ(list(), (std::vector<std::string>{kUserPath, gnomeEntryPath(0)}));
    EXPECT_EQ(entryValue(gnomeEntryPath(1), "command"), "");
    ASSERT_TRUE(gnome->write({}));
    EXPECT_EQ(list(), (std::vector<std::string>{kUserPath}));
    for (const auto& e : gnome->read()) EXPECT_FALSE(e);
    EXPECT_EQ(entryValue(kUserPath, "command"), "gnome-terminal");
    EXPECT_EQ(entryValue(kUserPath, "binding"), "<Super>t");
}

// GLib's memory back-end keeps nothing that GNOME would see: there is nothing to offer.
TEST(GnomeShortcutsWithoutDconfTest, NothingWhereSettingsAreNotKept) {
    if (!memoryBackend()) GTEST_SKIP() << "run with GSETTINGS_BACKEND=memory";
    EXPECT_FALSE(GnomeShortcuts::open());
}

}  // namespace
}  // namespace tessarin
