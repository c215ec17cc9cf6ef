/*
 * Converts a text document to RTF markup and back, keeping paragraphs and character formats (font,
 * size, bold, italic, underline, strike-out, colour). Writing walks the blocks and their fragments
 * and collects fonts and colours as it meets them, so the tables at the front are put together
 * after the body. Reading is one pass over the bytes with a stack of group states, each holding a
 * destination and a format. Body text gathers in a pending string that has to be flushed into the
 * document before the format, the group or the paragraph changes.
 */
#include "shell/rtf.h"

#include "platform/files/textcodec.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <cctype>
#include <cmath>
#include <vector>

namespace tarvo::shell {

namespace {

// ---------------------------------------------------------------------------------------------------
// Writing

QString familyOf(const QTextCharFormat& fmt, const QTextDocument& doc) {
    // A fragment without a family of its own takes the document's default, so each run names a
    // font.
    const QStringList families = fmt.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    return doc.defaultFont().family();
}

double pointSizeOf(const QTextCharFormat& fmt, const QTextDocument& doc) {
    if (fmt.fontPointSize() > 0) return fmt.fontPointSize();
    const double size = doc.defaultFont().pointSizeF();
    // A default font set in pixels has no point size and reports -1; 12 points are used then.
    return size > 0 ? size : 12.0;
}

// Colour table entries are numbered from 1; entry 0 is the automatic colour.
int tableIndex(QStringList& table, const QString& key) {
    // Finds the key or appends it and returns its index counted from 0. Font numbers use the index
    // as it is, colour numbers add 1.
    int i = table.indexOf(key);
    if (i < 0) {
        table.append(key);
        i = table.size() - 1;
    }
    return i;
}

QByteArray escapeText(const QString& text) {
    QByteArray out;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // These three characters are RTF's own syntax; unescaped they would open or close groups
        // or start a control word.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            // The blank ends the control word and is taken as part of it, so it adds no space to
            // the text.
            out += "\\tab ";
        } else if (u == QChar::LineSeparator) {
            out += "\\line ";
        } else if (u == QChar::ObjectReplacementCharacter || u == QChar::ParagraphSeparator) {
            // pictures are not kept in the markup; paragraphs come from the blocks
        } else if (u < 0x80) {
            out += char(u);
        } else {
            const QByteArray b = files::toCp1252(QString(ch));
            // Only characters from 0x80 up get here, so a "?" cannot be the character itself and
            // means that Windows-1252 does not have it. One it has is written as its hex byte: é
            // is E9 and becomes \'e9.
            if (b.size() == 1 && b[0] != '?') {
                out += "\\'" + QByteArray::number(quint8(b[0]), 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(qint16(u)) + '?';
            }
        }
    }
    return out;
}

// Each run starts with \plain and then states its whole format, so it does not depend on the run
// before it. Sizes are in half points: 10.5 points become \fs21.
QByteArray runFormat(const QTextCharFormat& fmt, const QTextDocument& doc, QStringList& fonts, QStringList& colours) {
    QByteArray out = "\\plain\\f" + QByteArray::number(tableIndex(fonts, familyOf(fmt, doc)));
    out += "\\fs" + QByteArray::number(qRound(pointSizeOf(fmt, doc) * 2.0));
    if (fmt.fontWeight() >= QFont::Bold) out += "\\b";
    if (fmt.fontItalic()) out += "\\i";
    if (fmt.fontUnderline()) out += "\\ul";
    if (fmt.fontStrikeOut()) out += "\\strike";
    if (fmt.foreground().style() != Qt::NoBrush) {
        const QColor c = fmt.foreground().color();
        const QString key = QString("\\red%1\\green%2\\blue%3").arg(c.red()).arg(c.green()).arg(c.blue());
        // One is added because the colour table starts with the empty automatic entry; the first
        // colour collected is \cf1.
        out += "\\cf" + QByteArray::number(tableIndex(colours, key) + 1);
    }
    // Ends the last control word; without it a text starting with a letter or digit would be read
    // as part of that word.
    out += ' ';
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Reading

enum class Destination { Text, FontTable, ColourTable, Skip };

// What a brace group can change. A copy is pushed at "{" and dropped at "}", so formats and
// destinations set inside a group end with it and nested groups inherit them.
struct GroupState {
    Destination destination = Destination::Text;
    QTextCharFormat format;
    int unicodeSkip = 1;
    int fontNumber = -1;  // inside a font table entry
};

class RtfReader {
public:
    RtfReader(const QByteArray& rtf, QTextDocument* doc) : in_(rtf), doc_(doc), cursor_(doc) {}

    void run() {
        doc_->clear();
        cursor_ = QTextCursor(doc_);
        stack_.push_back(GroupState{});
        stack_.back().format = baseFormat();
        while (pos_ < in_.size()) {
            const char c = in_[pos_++];
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                controlSequence();
            else if (c == '\r' || c == '\n')
                continue;
            else
                text(QString(files::charFromCp1252(quint8(c))), QByteArray(1, c));  // a raw byte is Windows-1252
        }
        // Text after the last control word or brace is still pending and would be lost without
        // this.
        flush();
    }

private:
    GroupState& state() { return stack_.back(); }

    // The format \plain returns to: the font named by \deff at 12 points, RTF's default size.
    // Until the font table has been read, the document's own default family stands in.
    QTextCharFormat baseFormat() const {
        QTextCharFormat f;
        f.setFontFamilies(QStringList{fonts_.value(defaultFont_, doc_->defaultFont().family())});
        f.setFontPointSize(12.0);
        return f;
    }

    void openGroup() {
        flush();
        GroupState next = state();
        // Each font table entry is a group of its own, so it must not take over a number from the
        // group around it.
        if (next.destination == Destination::FontTable) next.fontNumber = -1;
        stack_.push_back(next);
        ignorableNext_ = false;
    }

    void closeGroup() {
        // Inserted before the state is dropped, since the pending text belongs to the format of
        // the group that ends here.
        flush();
        // The lowest state stays on the stack, so a surplus "}" does not leave state() without an
        // element.
        if (stack_.size() > 1) stack_.pop_back();
    }

    void controlSequence() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        QByteArray word;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_[pos_]))) word += in_[pos_++];
        bool hasParam = false;
        int param = 0;
        int sign = 1;
        if (pos_ < in_.size() && in_[pos_] == '-') {
            sign = -1;
            ++pos_;
        }
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_[pos_]))) {
            hasParam = true;
            param = param * 10 + (in_[pos_++] - '0');
            // Held at a million so that a long row of digits cannot overflow: the next step
            // reaches at most 10000009.
            if (param > 1000000) param = 1000000;
        }
        param *= sign;
        // One blank after a control word belongs to the word; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        controlWord(word, hasParam, param);
    }

    void controlSymbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}': text(QString(QChar(c)), QByteArray(1, c)); break;
            case '\'': {
                // Needs two more bytes. A pair that is not hexadecimal is passed over without
                // adding text.
                if (pos_ + 2 <= in_.size()) {
                    bool ok = false;
                    const int byte = in_.mid(pos_, 2).toInt(&ok, 16);
                    pos_ += 2;
                    if (ok) {
                        const QByteArray raw(1, char(byte));
                        text(files::fromCp1252(raw), raw);
                    }
                }
                break;
            }
            // Marks the next control word as one whose group is to be skipped if controlWord does
            // not know it.
            case '*': ignorableNext_ = true; break;
            case '~': text(QString(QChar(0x00A0)), {}); break;
            case '_': text(QStringLiteral("-"), {}); break;
            case '\r':
            case '\n': paragraph(); break;
            default: break;
        }
    }

    void controlWord(const QByteArray& w, bool hasParam, int p) {
        // Groups that hold data or side matter instead of body text. Without this list their
        // contents would turn up in the document as text.
        static const QList<QByteArray> skipped{"info",         "stylesheet", "pict",
                                               "header",       "footer",     "headerl",
                                               "headerr",      "footerl",    "footerr",
                                               "object",       "themedata",  "colorschememapping",
                                               "latentstyles", "listtable",  "listoverridetable",
                                               "rsidtbl",      "generator",  "xmlnstbl",
                                               "mmathPr",      "fldinst",    "datastore",
                                               "filetbl",      "revtbl",     "pgdsctbl",
                                               "nonshppict",   "bkmkstart",  "bkmkend",
                                               "footnote",     "annotation"};
        const bool ignorable = ignorableNext_;
        ignorableNext_ = false;
        GroupState& s = state();
        // A switch without a number or with a number other than 0 turns the format on: \b and \b1
        // start bold, \b0 ends it.
        const bool on = !hasParam || p != 0;
        if (w == "fonttbl") {
            s.destination = Destination::FontTable;
        } else if (w == "colortbl") {
            s.destination = Destination::ColourTable;
            colours_.clear();
            colourPart_ = QColor(0, 0, 0);
            colourSet_ = false;
        } else if (skipped.contains(w)) {
            s.destination = Destination::Skip;
        } else if (w == "deff") {
            defaultFont_ = p;
        } else if (w == "par") {
            paragraph();
        } else if (w == "line") {
            text(QString(QChar::LineSeparator), {});
        } else if (w == "tab") {
            text(QStringLiteral("\t"), {});
        } else if (w == "plain") {
            // Text collected so far must go in with the old format before it is reset.
            flush();
            s.format = baseFormat();
        } else if (w == "b") {
            setFormat([&](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
        } else if (w == "i") {
            setFormat([&](QTextCharFormat& f) { f.setFontItalic(on); });
        } else if (w == "ul") {
            setFormat([&](QTextCharFormat& f) { f.setFontUnderline(on); });
        } else if (w == "ulnone") {
            setFormat([&](QTextCharFormat& f) { f.setFontUnderline(false); });
        } else if (w == "strike") {
            setFormat([&](QTextCharFormat& f) { f.setFontStrikeOut(on); });
        } else if (w == "fs") {
            if (p > 0) setFormat([&](QTextCharFormat& f) { f.setFontPointSize(p / 2.0); });
        } else if (w == "f") {
            // The same word numbers the entry being defined inside the font table and selects a
            // font elsewhere. A number the table does not have selects the document's default
            // family.
            if (s.destination == Destination::FontTable)
                s.fontNumber = p;
            else
                setFormat([&](QTextCharFormat& f) {
                    f.setFontFamilies(QStringList{fonts_.value(p, doc_->defaultFont().family())});
                });
        } else if (w == "cf") {
            setFormat([&](QTextCharFormat& f) {
                // Entry 0, a number beyond the table and an entry without components all mean the
                // automatic colour, so the foreground is cleared.
                if (p > 0 && p < colours_.size() && colours_[p].isValid())
                    f.setForeground(colours_[p]);
                else
                    f.clearForeground();
            });
        } else if (w == "red" || w == "green" || w == "blue") {
            if (s.destination == Destination::ColourTable) {
                colourSet_ = true;
                if (w == "red") colourPart_.setRed(qBound(0, p, 255));
                if (w == "green") colourPart_.setGreen(qBound(0, p, 255));
                if (w == "blue") colourPart_.setBlue(qBound(0, p, 255));
            }
        } else if (w == "uc") {
            s.unicodeSkip = qMax(0, p);
        } else if (w == "u") {
            // Undoes the signed form: -1279 + 65536 = 64257, which is U+FB01.
            const int code = p < 0 ? p + 65536 : p;
            text(QString(QChar(char16_t(code))), {});
            skipFallback(s.unicodeSkip);
        } else if (ignorable) {
            s.destination = Destination::Skip;
        }
    }

    template <typename F>
    void setFormat(F change) {
        // The pending text still has the old format, so it is inserted before the change.
        flush();
        change(state().format);
    }

    void skipFallback(int count) {
        while (count > 0 && pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{' || c == '}') return;
            if (c == '\\') {
                if (pos_ + 1 < in_.size() && in_[pos_ + 1] == '\'')
                    pos_ += 4;
                else
                    return;
            } else {
                ++pos_;
            }
            --count;
        }
    }

    void text(const QString& t, const QByteArray& raw) {
        GroupState& s = state();
        switch (s.destination) {
            case Destination::Text: pending_ += t; break;
            case Destination::FontTable:
                // Names are put together from Windows-1252 bytes; a character that came without
                // its raw byte is converted first.
                fontName_ += files::fromCp1252(raw.isEmpty() ? files::toCp1252(t) : raw);
                // Text arrives one character at a time, so the ";" closing an entry is seen as
                // soon as it is added. An entry without a number is dropped.
                if (fontName_.endsWith(';')) {
                    fontName_.chop(1);
                    if (s.fontNumber >= 0) fonts_.insert(s.fontNumber, fontName_.trimmed());
                    fontName_.clear();
                }
                break;
            case Destination::ColourTable:
                if (t == ";") {
                    // A ";" with no component before it stores an invalid colour, the automatic
                    // one. That is how the usual leading ";" becomes entry 0 and the first real
                    // colour entry 1.
                    colours_.append(colourSet_ ? colourPart_ : QColor());
                    colourPart_ = QColor(0, 0, 0);
                    colourSet_ = false;
                }
                break;
            case Destination::Skip: break;
        }
    }

    void paragraph() {
        if (state().destination != Destination::Text) return;
        // Flushed first, or the text of the paragraph just ended would land in the new one.
        flush();
        cursor_.insertBlock();
    }

    void flush() {
        if (pending_.isEmpty()) return;
        cursor_.insertText(pending_, state().format);
        pending_.clear();
    }

    // Held by reference, so the caller's bytes must outlive the reader.
    const QByteArray& in_;
    QTextDocument* doc_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    std::vector<GroupState> stack_;
    QHash<int, QString> fonts_;
    QList<QColor> colours_;
    QColor colourPart_;
    bool colourSet_ = false;
    QString fontName_;
    QString pending_;
    int defaultFont_ = 0;
    bool ignorableNext_ = false;
};

}  // namespace

bool looksLikeRtf(const QByteArray& bytes) { return bytes.trimmed().startsWith("{\\rtf"); }

QByteArray documentToRtf(const QTextDocument& document) {
    // The default font comes first and so gets number 0, the one \deff0 names.
    QStringList fonts{document.defaultFont().family()};
    QStringList colours;
    QByteArray body;
    bool firstBlock = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Written between blocks and not after the last, so reading the markup back does not add
        // an empty paragraph.
        if (!firstBlock) body += "\\par\r\n";
        firstBlock = false;
        body += "\\pard";
        bool any = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            body += runFormat(fragment.charFormat(), document, fonts, colours);
            body += escapeText(fragment.text());
            any = true;
        }
        // A block without text still states its format, so the markup carries the font and size of
        // an empty line.
        if (!any) body += runFormat(block.charFormat(), document, fonts, colours);
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil " + escapeText(fonts[i]) + ";}";
    out += "}\r\n{\\colortbl ;";
    // The keys are already in the table's own notation, as runFormat builds them.
    for (const QString& c : colours) out += c.toLatin1() + ';';
    out += "}\r\n";
    out += body;
    out += '}';
    return out;
}

// A null document or bytes that do not start like RTF return false and leave the document as it
// was. Past that check the old contents are cleared and the result is true, even when the markup
// breaks off early.
bool rtfToDocument(const QByteArray& rtf, QTextDocument* document) {
    if (!document || !looksLikeRtf(rtf)) return false;
    RtfReader reader(rtf, document);
    reader.run();
    return true;
}

}  // namespace tarvo::shell
