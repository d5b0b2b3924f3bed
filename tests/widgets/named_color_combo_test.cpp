/*
 * Checks that the combo lists 147 named colours plus a final Null entry, that those colours match
 * Qt's own keyword parser, and that colorChanged fires only when the selection actually moves. It
 * starts on Null, whose colour is 0.
 */
#include "widgets/named_color_combo.h"

#include <gtest/gtest.h>

#include <QColor>

#include "colors/named_colors.h"
#include "test_application.h"

namespace tessarin {
namespace {

TEST(NamedColorComboBox, ListsEveryEntryWithASwatchAndStartsOnNull) {
    test::testApp();
    NamedColorComboBox combo;
    // 147 named colours plus Null, which is always last.
    ASSERT_EQ(combo.count(), 148);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("Aliceblue"));
    EXPECT_EQ(combo.itemText(147), QStringLiteral("Null"));
    EXPECT_FALSE(combo.itemIcon(9).isNull());
    EXPECT_EQ(combo.currentIndex(), 147);
    EXPECT_EQ(combo.color(), 0u);
}

// Qt's colour parser knows the same keywords; it catches a mistyped name or value.
TEST(NamedColorComboBox, KeywordValuesAgreeWithQtsParser) {
    const auto& colors = namedColors();
    // Only the first 147 entries are checked, because the last one (index 147) is Null and has no
    // Qt keyword.
    for (std::size_t i = 0; i < 147; ++i) {
        const QString keyword = QString::fromLatin1(colors[i].name.data(),
                                                    static_cast<qsizetype>(colors[i].name.size()))
                                    .toLower();
        const QColor parsed(keyword);
        ASSERT_TRUE(parsed.isValid()) << keyword.toStdString();
        // The stored colour carries full alpha in its top byte; Aqua, for example, is 0xFF00FFFF.
        EXPECT_EQ(parsed.rgba(), colors[i].color) << keyword.toStdString();
    }
}

TEST(NamedColorComboBox, ChangesOfSelectionAreReportedOthersAreNot) {
    test::testApp();
    NamedColorComboBox combo;
    int changes = 0;
    QObject::connect(&combo, &NamedColorComboBox::colorChanged, [&] { ++changes; });

    combo.setColor(0x12345678);  // no entry: selection kept
    combo.setColor(0);           // already on Null
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(combo.currentIndex(), 147);

    combo.setColor(0xFF00FFFF);  // Aqua and Cyan share it: the first wins
    EXPECT_EQ(changes, 1);
    // Index 2 is Aqua, after Aliceblue and Antiquewhite, and it comes before Cyan at 20.
    EXPECT_EQ(combo.currentIndex(), 2);
    EXPECT_EQ(combo.color(), 0xFF00FFFFu);

    combo.setCurrentIndex(20);  // as the user picking Cyan
    EXPECT_EQ(changes, 2);
    combo.setColor(0x12345678);
    EXPECT_EQ(combo.currentIndex(), 20);
    EXPECT_EQ(changes, 2);

    // With no entry selected the colour reads 0, the same as Null.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(combo.color(), 0u);
}

}  // namespace
}  // namespace tessarin
