/*
 * Tests the rules that need no desktop: which trigger text counts as Ctrl+Alt with a given key,
 * how a GNOME custom shortcut entry is built (binding, quoted command, settings path), and what
 * the shortcut window shows for a given set of facts. Each table of cases runs in a loop, with the
 * case named in the failure message or trace.
 */
#include "shortcuts/desktop_shortcut_rules.h"

#include <gtest/gtest.h>

#include "shortcuts/gnome_shortcut_rules.h"

namespace tessarin {
namespace {

using Status = PortalShortcuts::Status;

TEST(DesktopShortcutRulesTest, TriggerIsCtrlAltAndTheKey) {
    struct Case {
        const char* trigger;
        char key;
        bool is;
    };
    // Case, modifier order and blanks around '+' do not matter, and a comma-separated list matches
    // when one of its triggers does. An extra Shift, a missing modifier, another key, F1 (whose
    // 'F' only begins its name) and an empty key do not match.
    for (const Case c :
         {Case{"Ctrl+Alt+G", 'G', true}, Case{"CTRL+ALT+g", 'G', true},
          Case{"Alt+Ctrl+G", 'G', true}, Case{"Control + Alt + G", 'G', true},
          Case{"Ctrl+Alt+7", '7', true}, Case{"Meta+G, Ctrl+Alt+G", 'G', true},
          Case{"Ctrl+Alt+Shift+G", 'G', false}, Case{"Ctrl+G", 'G', false},
          Case{"Meta+Alt+G", 'G', false}, Case{"Ctrl+Alt+H", 'G', false},
          Case{"Ctrl+Alt+F1", 'F', false}, Case{"", 'G', false}, Case{"Ctrl+Alt+", '+', false}}) {
        // The char is passed as its character code, so 'G' becomes 0x47.
        EXPECT_EQ(triggerIsCtrlAltKey(QString::fromUtf8(c.trigger), std::uint16_t(c.key)), c.is)
            << c.trigger << " / " << c.key;
    }
}

TEST(DesktopShortcutRulesTest, GnomeEntriesRunThisProgramQuoted) {
    EXPECT_EQ(gnomeBinding('G'), "<Control><Alt>g");
    EXPECT_EQ(gnomeBinding('7'), "<Control><Alt>7");
    EXPECT_EQ(gnomeBinding(0x70), std::nullopt);  // F1: no letter, no entry
    // Index 1 gives --minimise, and a path with a blank is quoted as a whole.
    const auto entry = gnomeEntry(1, "/opt/my tools/tessarin", 'S');
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->command, "'/opt/my tools/tessarin' --minimise");
    EXPECT_EQ(entry->binding, "<Control><Alt>s");
    EXPECT_EQ(gnomeEntry(0, "tessarin", 'G'), std::nullopt);  // never a path looked up in PATH
    // A single quote closes the quoting, is escaped, and reopens it, so the result is '\''. $(x)
    // stays as written because single quotes stop the shell expanding it.
    EXPECT_EQ(shellQuoted("/home/o'brien/$(x)"), "'/home/o'\\''brien/$(x)'");
    // Index 2 names the entry tessarin-quit.
    EXPECT_EQ(gnomeEntryPath(2),
              "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tessarin-quit/");
}

// One expected window: the three key labels, whether each counts as bound, and the expected
// offerGnome and gnomeAdded.
struct ViewCase {
    const char* name;
    DesktopShortcutFacts facts;
    std::array<const char*, 3> keys;
    std::array<bool, 3> bound;
    bool offerGnome;
    bool gnomeAdded;
};

// The fixed program path and key codes G, S and X match those given to wantedGnomeEntries below.
// Only entries built that way count as this program's.
DesktopShortcutFacts facts(Status portal, std::array<QString, 3> triggers = {},
                           bool gnomeAvailable = false, GnomeShortcuts::Entries gnome = {}) {
    DesktopShortcutFacts f;
    f.portal = portal;
    f.portalTriggers = std::move(triggers);
    f.gnomeAvailable = gnomeAvailable;
    f.gnome = std::move(gnome);
    f.programPath = "/usr/bin/tessarin";
    f.keyCodes = {'G', 'S', 'X'};
    return f;
}

TEST(DesktopShortcutRulesTest, WhatTheShortcutWindowShows) {
    // ours matches facts() exactly. otherCopy differs only in the path, and oldLetter differs only
    // in the first letter.
    const GnomeShortcuts::Entries ours = wantedGnomeEntries("/usr/bin/tessarin", {'G', 'S', 'X'});
    GnomeShortcuts::Entries otherCopy = wantedGnomeEntries("/tmp/old/tessarin", {'G', 'S', 'X'});
    GnomeShortcuts::Entries oldLetter = wantedGnomeEntries("/usr/bin/tessarin", {'M', 'S', 'X'});
    const QString none;
    // In the cases, entries that are not this program's show their own key and are not bound, yet
    // gnomeAdded is still expected true.
    const std::vector<ViewCase> cases = {
        {"portal bound as asked",
         facts(Status::Answered, {"Ctrl+Alt+G", "Ctrl+Alt+S", "Ctrl+Alt+X"}, true),
         {"登録済み", "登録済み", "登録済み"},
         {true, true, true},
         false,
         false},
        {"portal kept its own key or bound none",
         facts(Status::Answered, {"Meta+G", "Ctrl+Alt+S", none}),
         {"Meta+G", "登録済み", "未登録"},
         {false, true, false},
         false,
         false},
        {"portal still asking",
         facts(Status::Asking, {}, true),
         {"確認中", "確認中", "確認中"},
         {false, false, false},
         false,
         false},
        {"portal refused",
         facts(Status::Refused),
         {"未登録", "未登録", "未登録"},
         {false, false, false},
         false,
         false},
        {"GNOME without entries",
         facts(Status::NoPortal, {}, true),
         {"未登録", "未登録", "未登録"},
         {false, false, false},
         true,
         false},
        {"GNOME with ours",
         facts(Status::NoPortal, {}, true, ours),
         {"登録済み", "登録済み", "登録済み"},
         {true, true, true},
         true,
         true},
        {"GNOME entries of another copy of the program",
         facts(Status::NoPortal, {}, true, otherCopy),
         {"Ctrl+Alt+G", "Ctrl+Alt+S", "Ctrl+Alt+X"},
         {false, false, false},
         true,
         true},
        {"GNOME entry for a letter given up",
         facts(Status::NoPortal, {}, true, oldLetter),
         {"Ctrl+Alt+M", "登録済み", "登録済み"},
         {false, true, true},
         true,
         true},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DesktopShortcutView view = describeDesktopShortcuts(c.facts);
        EXPECT_TRUE(view.shown);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(view.keys[i], QString::fromUtf8(c.keys[i])) << i;
            EXPECT_EQ(view.bound[i], c.bound[i]) << i;
        }
        EXPECT_EQ(view.offerGnome, c.offerGnome);
        EXPECT_EQ(view.gnomeAdded, c.gnomeAdded);
        EXPECT_FALSE(view.toolTip.isEmpty());
    }
    // When the program reads the keys itself, as on X11, the desktop column is not shown at all.
    DesktopShortcutFacts x11 = facts(Status::Idle);
    x11.programReadsKeys = true;
    EXPECT_FALSE(describeDesktopShortcuts(x11).shown);
}

}  // namespace
}  // namespace tessarin
