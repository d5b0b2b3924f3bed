// Every Japanese text in the code is translatable, and every translatable text has an English
// form in the translation the program carries. The texts are those in the code now: lupdate reads
// src/ afresh into a scratch file, so a text added since resources/translations/tessarin_en.ts
// was last updated fails here, named with its file and line, and so does a Japanese text that
// is not wrapped for translation at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <vector>

#include "english_interface.h"

namespace tessarin {
namespace {

struct Message {
    QString context;
    QString source;
    QString comment;
    bool numerus = false;
    QString where;      // file:line of its first use, relative to the repository
    QStringList files;  // every file that uses it, relative to the repository
};

// Japanese texts of the code that are never shown, each with the reason.
struct Unshown {
    const char* file;
    const char* text;
    const char* why;
};
const Unshown kUnshown[] = {
    {"src/settings/settings.cpp", " に書き込めません",
     "what() of SettingsWriteError; the main window shows its own translated message"},
};

const QString kWrap = QStringLiteral(
    "wrap it for translation: tr() in a class with Q_OBJECT, QCoreApplication::translate() "
    "elsewhere, QT_TRANSLATE_NOOP() where it is kept before it is shown");

const QString kUpdate = QStringLiteral(
    "cmake --build build --target update_translations, then write the English of each unfinished "
    "text in resources/translations/tessarin_en.ts and mark it finished (remove "
    "type=\"unfinished\")");

// The texts of the code as lupdate finds them, and lupdate's complaints about the code (a tr()
// in a class without Q_OBJECT is looked up under another context at run time).
struct Extraction {
    std::vector<Message> messages;
    QStringList complaints;
};

Extraction extract(const QString& sourceDir, const QString& scratch) {
    Extraction result;
    const QString ts = scratch + QStringLiteral("/texts.ts");
    QProcess lupdate;
    lupdate.start(
        QStringLiteral(TESSARIN_LUPDATE),
        {QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("absolute"),
         QStringLiteral("-source-language"), QStringLiteral("ja"),
         sourceDir + QStringLiteral("/src"), QStringLiteral("-ts"), ts});
    if (!lupdate.waitForFinished(120000) || lupdate.exitCode() != 0) {
        result.complaints << QStringLiteral("lupdate failed: ") +
                                 QString::fromLocal8Bit(lupdate.readAllStandardError());
        return result;
    }
    for (const QString& line :
         QString::fromLocal8Bit(lupdate.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)) {
        result.complaints << line;
    }

    QFile file(ts);
    if (!file.open(QIODevice::ReadOnly)) return result;
    const QDir tsDir(scratch);
    const QDir repository(sourceDir);
    QXmlStreamReader xml(&file);
    auto is = [&xml](const char* name) { return xml.name() == QLatin1String(name); };
    if (xml.readNextStartElement() && is("TS")) {
        while (xml.readNextStartElement()) {
            if (!is("context")) {
                xml.skipCurrentElement();
                continue;
            }
            QString context;
            while (xml.readNextStartElement()) {
                if (is("name")) {
                    context = xml.readElementText();
                    continue;
                }
                if (!is("message")) {
                    xml.skipCurrentElement();
                    continue;
                }
                Message m{context,
                          {},
                          {},
                          xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes"),
                          {}};
                while (xml.readNextStartElement()) {
                    if (is("source")) {
                        m.source = xml.readElementText();
                    } else if (is("comment")) {
                        m.comment = xml.readElementText();
                    } else {
                        if (is("location")) {
                            const QString file =
                                repository.relativeFilePath(QDir::cleanPath(tsDir.absoluteFilePath(
                                    xml.attributes().value(QLatin1String("filename")).toString())));
                            if (m.where.isEmpty())
                                m.where = file + u':' +
                                          xml.attributes().value(QLatin1String("line")).toString();
                            m.files << file;
                        }
                        xml.skipCurrentElement();
                    }
                }
                result.messages.push_back(m);
            }
        }
    }
    if (xml.hasError())
        result.complaints << QStringLiteral("reading lupdate's file: ") + xml.errorString();
    return result;
}

// What must come through a translation unchanged: %1 and its kind, key names ("[Ctrl]", "[F1]"),
// a menu item's key after its tab ("\tR"), settings such as QT_QPA_PLATFORM=wayland, command
// options and paths.
QStringList keptTokens(const QString& text) {
    static const QRegularExpression kept(QStringLiteral(
        R"(%(?:\d{1,2}|n)|\[[A-Za-z0-9]+\]|\t\S+|\b[A-Z][A-Z0-9_]*=[\w;-]+|(?<![\w-])--[a-z][a-z-]*|(?<![\w.])(?:~|\.{1,2})?/[\w./-]*\w)"));
    QStringList tokens;
    for (auto it = kept.globalMatch(text); it.hasNext();) tokens << it.next().captured();
    tokens.sort();
    tokens.removeDuplicates();
    return tokens;
}

bool hasMnemonic(const QString& text) {
    static const QRegularExpression mnemonic(QStringLiteral(R"((?<!&)&[^&\s])"));
    return mnemonic.match(text).hasMatch();
}

// What is wrong with the English form of one text, or nothing.
QString problemWith(const Message& m, const QString& english) {
    if (english.isEmpty()) return QStringLiteral("no English form");
    if (test::hasJapanese(english)) return QStringLiteral("the English form is still Japanese");
    const QStringList want = keptTokens(m.source);
    const QStringList got = keptTokens(english);
    QStringList lost;
    for (const QString& t : want)
        if (!got.contains(t)) lost << t;
    if (!lost.isEmpty())
        return QStringLiteral("the English form lost ") + lost.join(QStringLiteral(", "));
    QStringList added;
    for (const QString& t : got)
        if (t.startsWith(u'%') && !want.contains(t)) added << t;
    if (!added.isEmpty())
        return QStringLiteral("the English form has placeholders the text has not: ") +
               added.join(QStringLiteral(", "));
    if (hasMnemonic(m.source) != hasMnemonic(english))
        return QStringLiteral("the text and its English form differ in their & key");
    return {};
}

// A string literal of a source file and the line it starts on.
struct Literal {
    int line;
    QString text;
};

// The string literals of C++ code, comments left out; the escapes \n, \t, \" and \\ undone.
std::vector<Literal> stringLiterals(const QString& code) {
    std::vector<Literal> found;
    int line = 1;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code[i];
        const QChar next = i + 1 < n ? code[i + 1] : QChar();
        if (c == u'\n') {
            ++line;
        } else if (c == u'/' && next == u'/') {
            while (i + 1 < n && code[i + 1] != u'\n') ++i;
        } else if (c == u'/' && next == u'*') {
            for (i += 2; i + 1 < n && !(code[i] == u'*' && code[i + 1] == u'/'); ++i) {
                if (code[i] == u'\n') ++line;
            }
            ++i;
        } else if (c == u'\'' && !(i > 0 && code[i - 1].isDigit())) {  // not 1'000
            for (++i; i < n && code[i] != u'\'' && code[i] != u'\n'; ++i) {
                if (code[i] == u'\\') ++i;
            }
        } else if (c == u'"' && i > 0 && code[i - 1] == u'R') {
            // R"delimiter( ... )delimiter"
            const qsizetype open = code.indexOf(u'(', i);
            if (open < 0) break;
            const QString end = u')' + code.mid(i + 1, open - i - 1) + u'"';
            qsizetype close = code.indexOf(end, open);
            if (close < 0) close = n;
            const QString text = code.mid(open + 1, close - open - 1);
            found.push_back({line, text});
            line += int(text.count(u'\n'));
            i = close + end.size() - 1;
        } else if (c == u'"') {
            Literal literal{line, {}};
            for (++i; i < n && code[i] != u'"' && code[i] != u'\n'; ++i) {
                if (code[i] == u'\\' && i + 1 < n) {
                    const QChar e = code[++i];
                    literal.text += e == u'n' ? QChar(u'\n') : e == u't' ? QChar(u'\t') : e;
                } else {
                    literal.text += code[i];
                }
            }
            found.push_back(literal);
        }
    }
    return found;
}

class Translations : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "translations_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
        sourceDir_ = QString::fromLocal8Bit(qgetenv("TESSARIN_SOURCE_DIR"));
        if (sourceDir_.isEmpty()) return;
        QTemporaryDir scratch;
        found_ = std::make_unique<Extraction>(extract(sourceDir_, scratch.path()));
    }
    static void TearDownTestSuite() {
        found_.reset();
        app_.reset();
    }
    void SetUp() override {
        ASSERT_FALSE(sourceDir_.isEmpty()) << "TESSARIN_SOURCE_DIR names the repository";
        ASSERT_GT(found_->messages.size(), 30u) << "lupdate found too few texts in src/: "
                                                << found_->complaints.join(u'\n').toStdString();
    }

    static inline std::unique_ptr<QCoreApplication> app_;
    static inline QString sourceDir_;
    static inline std::unique_ptr<Extraction> found_;
};

TEST_F(Translations, EveryTextOfTheCodeHasAnEnglishFormWithItsPlaceholders) {
    QTranslator english;
    ASSERT_TRUE(english.load(QStringLiteral("tessarin_en"), QStringLiteral(":/tessarin/i18n")));
    int failures = 0;
    for (const Message& m : found_->messages) {
        const QByteArray context = m.context.toUtf8();
        const QByteArray source = m.source.toUtf8();
        const QByteArray comment = m.comment.toUtf8();
        // A text with a count (%n) is looked at in its singular and plural forms.
        for (const int n : m.numerus ? std::vector<int>{1, 2} : std::vector<int>{-1}) {
            const QString problem = problemWith(
                m, english.translate(context.constData(), source.constData(),
                                     comment.isEmpty() ? nullptr : comment.constData(), n));
            if (problem.isEmpty()) continue;
            ++failures;
            ADD_FAILURE() << m.where.toStdString() << " (" << m.context.toStdString()
                          << "): " << problem.toStdString() << ":\n  " << m.source.toStdString();
        }
    }
    if (failures > 0) ADD_FAILURE() << "To fix: " << kUpdate.toStdString();
}

// A Japanese text is a translatable text of its file, or a piece of one (a long text is written
// as several literals in a row), or one of the few that are never shown.
TEST_F(Translations, EveryJapaneseTextOfTheCodeIsTranslatable) {
    const QDir repository(sourceDir_);
    int failures = 0;
    for (const QString& complaint : found_->complaints) {
        ++failures;
        ADD_FAILURE() << "lupdate: " << complaint.toStdString();
    }
    QDirIterator files(sourceDir_ + QStringLiteral("/src"),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString relative = repository.relativeFilePath(path);
        for (const Literal& literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
            if (!test::hasJapanese(literal.text)) continue;
            const bool translatable = std::any_of(
                found_->messages.begin(), found_->messages.end(), [&](const Message& m) {
                    return m.files.contains(relative) && m.source.contains(literal.text);
                });
            const bool unshown =
                std::any_of(std::begin(kUnshown), std::end(kUnshown), [&](const Unshown& u) {
                    return relative == QLatin1String(u.file) &&
                           literal.text == QString::fromUtf8(u.text);
                });
            if (translatable || unshown) continue;
            ++failures;
            ADD_FAILURE() << relative.toStdString() << ':' << literal.line
                          << ": a Japanese text that is not translatable:\n  "
                          << literal.text.toStdString();
        }
    }
    if (failures > 0)
        ADD_FAILURE() << "To fix: " << kWrap.toStdString() << "; then " << kUpdate.toStdString();
}

TEST(TranslationRules, StringLiteralsOfTheCode) {
    const QString code = QStringLiteral(
        "// \"コメント\"\n"
        "/* \"ブロック\"\n */ f('\"', \"一\\n\\\"二\\\"\");\n"
        "g(R\"x(生(の)文字)x\", 1'000, \"三\");");
    QStringList seen;
    for (const Literal& l : stringLiterals(code)) seen << QString::number(l.line) + u':' + l.text;
    EXPECT_EQ(seen.join(u'|').toStdString(), "3:一\n\"二\"|4:生(の)文字|4:三");
}

TEST(TranslationRules, KeptTokens) {
    struct Case {
        const char* text;
        const char* tokens;  // sorted, one blank between
    } cases[] = {
        {"%1 に書き込めません", "%1"},
        {"[Ctrl]+[Alt]+[G]キー : 画面選択モードに移行", "[Alt] [Ctrl] [G]"},
        {"（QT_QPA_PLATFORM=wayland）。", "QT_QPA_PLATFORM=wayland"},
        {"tessarin --quit で閉じる", "--quit"},
        {"~/.config/Tessarin/Tessarin.ini に", "~/.config/Tessarin/Tessarin.ini"},
        {"キー入力監視のOn/Off", ""},
        {"%n 枚の画像", "%n"},
        {"前回の範囲を選択\tCtrl+R", "\tCtrl+R"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keptTokens(QString::fromUtf8(c.text)).join(u' ').toStdString(), c.tokens)
            << c.text;
    }
}

}  // namespace
}  // namespace tessarin
