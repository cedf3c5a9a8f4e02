/*
 * Converts between RTF bytes and paragraphs of formatted runs. Reading is a single pass: braces
 * save and restore a group state, control words change it, and decoded characters go to the text,
 * a font name or the colour table, depending on the group's destination. Pending text is turned
 * into a run before its format changes. Writing first collects the fonts and colours, then emits
 * the tables and the text that refers to them by index. Both directions rely on Windows-1252
 * bytes, with Unicode escapes for the rest.
 */
#include "Rtf.h"

#include "common/Cp1252.h"

#include <QMap>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

constexpr QChar kLineBreak = QChar::LineSeparator;
// Deeper nesting than this is counted but not kept: no real document comes near it,
// and it keeps a hostile file from growing the stack without bound.
constexpr int kMaxDepth = 512;

enum class Destination { Text, FontTable, ColorTable, Skip };

// The settings that a brace group inherits and that end with it: closing the group brings back the
// copy saved when it opened.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int fontIndex = -1; // -1: the document's default font
    int halfPoints = 0;
    int colorIndex = 0; // 0: the default colour
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

// Groups whose content is not text of the document.
bool isSkippedDestination(QByteArrayView word) {
    static constexpr std::string_view kSkipped[] = {"author",   "buptim",    "comment",
                                                    "creatim",  "datastore", "doccomm",
                                                    "falt",     "fldinst",   "footer",
                                                    "footerf",  "footerl",   "footerr",
                                                    "footnote", "header",    "headerf",
                                                    "headerl",  "headerr",   "info",
                                                    "keywords", "listtable", "listoverridetable",
                                                    "object",   "operator",  "pict",
                                                    "pntxta",   "pntxtb",    "printim",
                                                    "revtim",   "rsidtbl",   "stylesheet",
                                                    "subject",  "themedata", "title",
                                                    "xe"};
    const std::string_view w(word.data(), std::size_t(word.size()));
    return std::ranges::find(kSkipped, w) != std::end(kSkipped);
}

// The listed underline styles all map to the one underline flag that RichFormat has.
bool isUnderlineOn(QByteArrayView word) {
    static constexpr std::string_view kUnderlines[] = {"ul",   "uld", "uldash", "uldashd", "uldb",
                                                       "ulth", "ulw", "ulwave", "ulhwave"};
    const std::string_view w(word.data(), std::size_t(word.size()));
    return std::ranges::find(kUnderlines, w) != std::end(kUnderlines);
}

// Position, group state and result are members that a pass uses up, so one reader serves for one
// read().
class RtfReader {
public:
    explicit RtfReader(QByteArrayView input)
        : m_in(input) {}

    RichDocument read() {
        while (m_pos < m_in.size() && !m_finished) {
            const char c = m_in[m_pos++];
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                controlSequence();
                break;
            // Raw line breaks only wrap the RTF source; paragraphs come from control words.
            case '\r':
            case '\n':
                break;
            default:
                if (m_state.destination == Destination::Skip)
                    break;
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                    break;
                character(cp1252::decode(QByteArrayView(&c, 1)).at(0));
            }
        }
        // Text after the last \par is still pending here. The paragraph is added only if it has
        // runs, so "{\rtf1 a\par}" gives one paragraph, not a second empty one. Input that breaks
        // off early keeps what was read so far.
        flushText();
        if (!m_paragraph.runs.isEmpty())
            m_document.paragraphs.append(m_paragraph);
        return m_document;
    }

private:
    void openGroup() {
        flushText();
        m_skipFallback = 0;
        if (m_stack.size() >= kMaxDepth) {
            // The counter pairs the closing braces of unsaved groups. Without it they would pop
            // the states of outer groups. Format changes made in such a group last until a saved
            // group closes.
            ++m_overflow;
            return;
        }
        m_stack.append(m_state);
    }

    void closeGroup() {
        // The flush must come before the outer state returns, or the group's last text would take
        // the outer format.
        flushText();
        m_skipFallback = 0;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        // Stores a font whose entry lacks the closing ";". After a normal entry this does nothing,
        // since the number is already back to -1.
        if (m_state.destination == Destination::FontTable)
            commitFont();
        if (m_stack.isEmpty()) {
            m_finished = true; // the document's own group has closed
            return;
        }
        m_state = m_stack.takeLast();
        // An empty stack after the pop means that the outermost group has closed; bytes after it
        // are not read.
        if (m_stack.isEmpty())
            m_finished = true;
    }

    void controlSequence() {
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        if (!isAsciiLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        // Reads letters, an optional sign, digits and one blank. "\fs24 Hi" gives the word "fs"
        // and the number 24, and leaves the position on "H".
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && isAsciiLetter(m_in[m_pos]) && m_pos - start < 32)
            ++m_pos;
        const QByteArrayView word = m_in.sliced(start, m_pos - start);
        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        if (m_pos < m_in.size() && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        const qsizetype digits = m_pos;
        // Ten digits fit a long long with room to spare; further digits are consumed but not
        // counted. "\fs99999999999" gives 9999999999, which the clamp below lowers to 2147483647.
        while (m_pos < m_in.size() && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            if (m_pos - digits < 10)
                param = param * 10 + (m_in[m_pos] - '0');
            ++m_pos;
        }
        hasParam = m_pos > digits;
        if (negative)
            param = -param;
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos; // the delimiter belongs to the control word
        controlWord(word, hasParam, int(std::clamp(param, -2147483647LL, 2147483647LL)));
    }

    void controlSymbol(char c) {
        switch (c) {
        case '\'': {
            // An escape cut off by the end of the input moves the position to the end, so that
            // reading stops.
            if (m_pos + 2 > m_in.size()) {
                m_pos = m_in.size();
                return;
            }
            bool ok = false;
            // Two hex digits name one Windows-1252 byte: \'e9 is 233, "é". A pair that is not hex
            // is consumed without giving a character.
            const int byte = QByteArray(m_in.sliced(m_pos, 2).data(), 2).toInt(&ok, 16);
            m_pos += 2;
            if (ok && m_state.destination != Destination::Skip) {
                const char b = char(byte);
                character(cp1252::decode(QByteArrayView(&b, 1)).at(0));
            }
            return;
        }
        case '\\':
        case '{':
        case '}':
            if (m_state.destination != Destination::Skip)
                character(QLatin1Char(c));
            return;
        case '~':
            if (m_state.destination != Destination::Skip)
                character(QChar(0x00A0));
            return;
        case '_':
            if (m_state.destination != Destination::Skip)
                character(QChar(0x2011));
            return;
        case '*':
            // An ignorable destination: none is of use to the notepad.
            flushText();
            // The change is made to the current group's state, so its closing brace ends the
            // skipping.
            m_state.destination = Destination::Skip;
            return;
        // A backslash before a line break means the same as \par.
        case '\r':
        case '\n':
            if (m_state.destination == Destination::Text)
                endParagraph();
            return;
        default:
            if (m_skipFallback > 0)
                --m_skipFallback; // \- and the like count as one fallback character
            return;
        }
    }

    void controlWord(QByteArrayView word, bool hasParam, int param) {
        // This test precedes the one for Skip because pictures lie in skipped groups, and a brace
        // among their bytes would upset the group nesting. The jump stops at the end of the input
        // if the stated length is larger.
        if (word == "bin") {
            // Binary data: its bytes are no RTF and must not be read as such.
            m_pos = std::min(m_in.size(), m_pos + std::max(param, 0));
            return;
        }
        // Words in a skipped group have no effect, and nested groups inherit Skip through the
        // copied state.
        if (m_state.destination == Destination::Skip)
            return;
        if (isSkippedDestination(word)) {
            flushText();
            m_state.destination = Destination::Skip;
            return;
        }
        if (word == "fonttbl") {
            flushText();
            m_state.destination = Destination::FontTable;
            return;
        }
        if (word == "colortbl") {
            flushText();
            m_state.destination = Destination::ColorTable;
            m_colorOpen = false;
            return;
        }
        if (word == "deff") {
            // Kept outside the group state, as it applies to the whole document; flushText() uses
            // it where a group chose no font.
            m_defaultFont = param;
            return;
        }
        if (word == "u") {
            // A signed 16-bit value; one outside that range names no character, so
            // the writer's fallback that follows stands in for it.
            if (param < -32768 || param > 0xFFFF)
                return;
            const int unit = param < 0 ? param + 65536 : param;
            // Font names may be Unicode too; the fallback that follows is dropped.
            m_skipFallback = 0;
            character(QChar(char16_t(unit)));
            m_skipFallback = m_state.unicodeSkip;
            return;
        }
        if (word == "uc") {
            m_state.unicodeSkip = std::max(param, 0);
            return;
        }
        switch (m_state.destination) {
        case Destination::FontTable:
            if (word == "f") {
                // A new number also ends the entry before it, in case that one had no ";".
                commitFont();
                m_fontEntry = param;
                m_fontName.clear();
            }
            return;
        case Destination::ColorTable:
            if (word == "red" || word == "green" || word == "blue") {
                const auto value = std::uint8_t(std::clamp(param, 0, 255));
                if (word == "red")
                    m_color.red = value;
                else if (word == "green")
                    m_color.green = value;
                else
                    m_color.blue = value;
                // Tells an entry with colour values from an empty one, which stands for the
                // default colour.
                m_colorOpen = true;
            }
            return;
        case Destination::Skip:
        case Destination::Text:
            break;
        }
        textControlWord(word, hasParam, param);
    }

    void textControlWord(QByteArrayView word, bool hasParam, int param) {
        // A switch word without a number turns the format on: \b and \b1 do, \b0 turns it off.
        const bool on = !hasParam || param != 0;
        if (word == "par") {
            endParagraph();
            return;
        }
        if (word == "line") {
            character(kLineBreak);
            return;
        }
        if (word == "tab") {
            character(QLatin1Char('\t'));
            return;
        }
        // These words stand for characters and go through character(), which counts fallbacks
        // itself. They are therefore handled before the counting below, or one symbol would count
        // twice.
        static const QMap<QByteArray, char16_t> kSymbols = {
            {"emdash", 0x2014},    {"endash", 0x2013},  {"bullet", 0x2022},
            {"lquote", 0x2018},    {"rquote", 0x2019},  {"ldblquote", 0x201C},
            {"rdblquote", 0x201D}, {"emspace", 0x2003}, {"enspace", 0x2002}};
        if (const auto it = kSymbols.constFind(word.toByteArray()); it != kSymbols.constEnd()) {
            character(QChar(*it));
            return;
        }
        // Any other word standing in the fallback counts as one character and has no effect on the
        // format.
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        // m_text must be flushed while its old format still holds. Doing so for an unknown word
        // splits nothing, since append() joins runs of equal format.
        flushText();
        // The size is in half points, so \fs without a number gives 24, which is 12 points.
        if (word == "b")
            m_state.bold = on;
        else if (word == "i")
            m_state.italic = on;
        else if (word == "ulnone")
            m_state.underline = false;
        else if (isUnderlineOn(word))
            m_state.underline = on;
        else if (word == "f")
            m_state.fontIndex = param;
        else if (word == "fs")
            m_state.halfPoints = hasParam ? std::max(param, 0) : 24;
        else if (word == "cf")
            m_state.colorIndex = param;
        else if (word == "plain") {
            // \plain drops character formatting only; the fallback length and the destination
            // stay.
            m_state.bold = m_state.italic = m_state.underline = false;
            m_state.fontIndex = -1;
            m_state.halfPoints = 0;
            m_state.colorIndex = 0;
        }
    }

    void character(QChar c) {
        // Counted before the destination is looked at, so fallbacks inside font names are dropped
        // as well.
        if (m_skipFallback > 0) {
            --m_skipFallback;
            return;
        }
        if (c.unicode() < 0x20 && c != QLatin1Char('\t'))
            return; // a control character (from \u0, say) is no text
        if (c == QChar::ParagraphSeparator)
            c = kLineBreak; // the document knows one kind of break inside a paragraph
        switch (m_state.destination) {
        case Destination::Text:
            m_text += c;
            return;
        case Destination::FontTable:
            if (c == QLatin1Char(';'))
                commitFont();
            else
                m_fontName += c;
            return;
        case Destination::ColorTable:
            if (c == QLatin1Char(';')) {
                // The position in this list is the number used by \cf. The table
                // ";\red255\green0\blue0;" gives no colour at 0 and red at 1, so \cf1 is red.
                m_colors.append(m_colorOpen ? std::optional<RichColor>(m_color) : std::nullopt);
                m_color = {};
                m_colorOpen = false;
            }
            return;
        case Destination::Skip:
            return;
        }
    }

    void commitFont() {
        // Blank names are not stored, and a number used again replaces the earlier name.
        if (m_fontEntry >= 0 && !m_fontName.trimmed().isEmpty())
            m_fonts.insert(m_fontEntry, m_fontName.trimmed());
        m_fontEntry = -1;
        m_fontName.clear();
    }

    void endParagraph() {
        // With nothing pending this still adds a paragraph, so \par\par keeps a blank line.
        flushText();
        m_document.paragraphs.append(m_paragraph);
        m_paragraph = {};
    }

    // Must run before a change to the format in m_state, because the run takes its format from
    // there.
    void flushText() {
        if (m_text.isEmpty())
            return;
        RichFormat format;
        format.bold = m_state.bold;
        format.italic = m_state.italic;
        format.underline = m_state.underline;
        format.halfPoints = m_state.halfPoints;
        const int font = m_state.fontIndex >= 0 ? m_state.fontIndex : m_defaultFont;
        // A number missing from the font table gives an empty family, which means the editor's
        // default font.
        format.fontFamily = m_fonts.value(font);
        // Index 0 and indexes beyond the table leave the default colour: with two entries, \cf1 is
        // looked up and \cf2 is not.
        if (m_state.colorIndex > 0 && m_state.colorIndex < m_colors.size())
            format.color = m_colors.at(m_state.colorIndex);
        m_paragraph.append(m_text, format);
        m_text.clear();
    }

    static bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

    QByteArrayView m_in;
    qsizetype m_pos = 0;
    bool m_finished = false;
    // Open groups beyond kMaxDepth, whose states are not on the stack.
    int m_overflow = 0;
    // The innermost group's settings; m_stack holds those to return to.
    GroupState m_state;
    QList<GroupState> m_stack;
    int m_skipFallback = 0;
    QString m_text; // text not yet put into a run, all in m_state's format
    RichParagraph m_paragraph;
    RichDocument m_document;
    QMap<int, QString> m_fonts;
    int m_defaultFont = -1;
    // Number of the font entry being read; -1 when none is open.
    int m_fontEntry = -1;
    QString m_fontName;
    QList<std::optional<RichColor>> m_colors;
    RichColor m_color;
    bool m_colorOpen = false;
};

void appendEscaped(QByteArray& out, const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The blank ends the control word and is not text. Without it, a tab before "b" would
            // read as the unknown word \tabb.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator || u == '\n' ||
                   u == '\r') {
            out += "\\line ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            const QByteArray byte = cp1252::encode(QStringView(&c, 1));
            if (byte != "?") {
                out += "\\'";
                out += QByteArray::number(static_cast<unsigned char>(byte.at(0)), 16)
                           .rightJustified(2, '0');
            } else {
                // \u takes a signed 16-bit value; "?" is the fallback for \uc1.
                out += "\\u";
                // The cast gives the signed form the reader undoes: U+F0B7 is written as -3913.
                out += QByteArray::number(int(std::int16_t(u)));
                out += '?';
            }
        }
    }
}

} // namespace

namespace {

// Some editors put a UTF-8 byte-order mark before the document; it is no RTF.
QByteArrayView withoutByteOrderMark(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

} // namespace

bool isRtf(QByteArrayView bytes) {
    return withoutByteOrderMark(bytes).startsWith("{\\rtf");
}

std::optional<RichDocument> readRtf(QByteArrayView bytes) {
    // Only a missing RTF header gives nothing. Once it is there, damaged content still yields the
    // part that could be read.
    if (!isRtf(bytes))
        return std::nullopt;
    return RtfReader(withoutByteOrderMark(bytes)).read();
}

QByteArray writeRtf(const RichDocument& document) {
    QStringList fonts;
    QList<RichColor> colors;
    for (const RichParagraph& paragraph : document.paragraphs) {
        for (const RichRun& run : paragraph.runs) {
            // ";" ends a name in the font table, so a family containing one would be cut short
            // there.
            const QString family = QString(run.format.fontFamily).remove(QLatin1Char(';'));
            if (!family.isEmpty() && !fonts.contains(family))
                fonts.append(family);
            if (run.format.color && !colors.contains(*run.format.color))
                colors.append(*run.format.color);
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\uc1\r\n";
    if (!fonts.isEmpty()) {
        out += "{\\fonttbl";
        for (int i = 0; i < fonts.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil ";
            appendEscaped(out, fonts.at(i));
            out += ";}";
        }
        out += "}\r\n";
    }
    if (!colors.isEmpty()) {
        // The leading ";" makes entry 0 the default colour, so the collected colours start at 1.
        out += "{\\colortbl;";
        for (const RichColor& color : colors) {
            out += "\\red" + QByteArray::number(color.red) + "\\green" +
                   QByteArray::number(color.green) + "\\blue" + QByteArray::number(color.blue) +
                   ';';
        }
        out += "}\r\n";
    }

    for (const RichParagraph& paragraph : document.paragraphs) {
        for (const RichRun& run : paragraph.runs) {
            const RichFormat& f = run.format;
            // Plain runs need no group, because formatted ones are closed by their own brace and
            // leave no format behind.
            if (f == RichFormat{}) {
                appendEscaped(out, run.text);
                continue;
            }
            out += '{';
            if (f.bold)
                out += "\\b";
            if (f.italic)
                out += "\\i";
            if (f.underline)
                out += "\\ul";
            // Must strip ";" just as the collecting loop did, or indexOf() would give -1 for such
            // a family.
            const QString family = QString(f.fontFamily).remove(QLatin1Char(';'));
            if (!family.isEmpty())
                out += "\\f" + QByteArray::number(fonts.indexOf(family));
            if (f.halfPoints > 0)
                out += "\\fs" + QByteArray::number(f.halfPoints);
            // The added 1 steps over the default entry: the first collected colour is \cf1.
            if (f.color)
                out += "\\cf" + QByteArray::number(colors.indexOf(*f.color) + 1);
            // Separates the control words from the text: bold "Hi" becomes {\b Hi}, where \bHi
            // would be read as one word.
            out += ' ';
            appendEscaped(out, run.text);
            out += '}';
        }
        // The last paragraph gets its \par too. The reader adds no empty paragraph after it, so
        // the count stays the same on loading.
        out += "\\par\r\n";
    }
    out += "}\r\n";
    return out;
}
