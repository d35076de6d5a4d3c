/*
 * Compiles a condition text into SQL with bound values, and builds such texts from rows of field,
 * operator and value. compileCondition() runs the Lexer over the whole text and then the Parser
 * over its tokens, which checks fields against the catalogue. Column names reach the SQL from the
 * catalogue and typed values go into the bind list. ConditionModel writes the same syntax that the
 * Lexer reads, so a change to quoting, dates or number forms on one side must be matched on the
 * other.
 */
#include "core/find/Condition.h"

#include <limits>

#include <optional>

namespace {

// QuotedName covers both "name" and [name]. And, Or and Like come only from unquoted words, so a
// field with such a name can still be written in quotes or brackets.
enum class Tok { End, Name, QuotedName, String, Date, Number, Op, LParen, RParen, Dot, And, Or, Like };

struct Token
{
    Tok type = Tok::End;
    QString text;
    // Counted from 0; the messages add 1 for the reader.
    int pos = 0;
};

// Holds a reference to the text, which must outlive the lexer. Tokens carry the text without its
// delimiters, and the type tells what they were.
class Lexer
{
public:
    explicit Lexer(const QString &s) : m_s(s) { }

    bool run(QVector<Token> *out, QString *error)
    {
        while (true) {
            while (m_i < m_s.size() && m_s.at(m_i).isSpace())
                ++m_i;
            if (m_i >= m_s.size()) {
                // The closing End token lets the parser look at the next token without a bounds
                // check: it takes a token only after matching its type, and it never takes End.
                out->append({ Tok::End, QString(), int(m_i) });
                return true;
            }
            const int start = int(m_i);
            const QChar c = m_s.at(m_i);
            if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('.')) {
                out->append({ c == QLatin1Char('(')       ? Tok::LParen
                                  : c == QLatin1Char(')') ? Tok::RParen
                                                          : Tok::Dot,
                              QString(c), start });
                ++m_i;
            } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
                QString op(c);
                ++m_i;
                // Takes the longest operator: "<=" is one token, not "<" and "=". "=>" is not an
                // operator, so it becomes two tokens and the parser refuses the second one.
                if (m_i < m_s.size()) {
                    const QChar d = m_s.at(m_i);
                    if ((c == QLatin1Char('<') && (d == QLatin1Char('>') || d == QLatin1Char('=')))
                        || (c == QLatin1Char('>') && d == QLatin1Char('='))) {
                        op.append(d);
                        ++m_i;
                    }
                }
                out->append({ Tok::Op, op, start });
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')
                       || c == QLatin1Char('#')) {
                // A bracket closes with its counterpart, the other three with themselves. Only the
                // two quote kinds can contain their own closing character, by doubling it:
                // 'O''Brien' gives O'Brien.
                const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
                QString text;
                ++m_i;
                bool closed = false;
                while (m_i < m_s.size()) {
                    const QChar d = m_s.at(m_i);
                    if (d == close) {
                        // A doubled quote stands for one.
                        if (close != QLatin1Char(']') && close != QLatin1Char('#') && m_i + 1 < m_s.size()
                            && m_s.at(m_i + 1) == close) {
                            text.append(d);
                            m_i += 2;
                            continue;
                        }
                        ++m_i;
                        closed = true;
                        break;
                    }
                    text.append(d);
                    ++m_i;
                }
                if (!closed) {
                    *error
                        = QStringLiteral("第%1个字符起的%2没有结束")
                              .arg(start + 1)
                              .arg(c == QLatin1Char('#') ? QStringLiteral("日期") : QStringLiteral("文字"));
                    return false;
                }
                const Tok t = c == QLatin1Char('\'') ? Tok::String
                    : c == QLatin1Char('#')          ? Tok::Date
                                                     : Tok::QuotedName;
                out->append({ t, text, start });
            } else if (c.isDigit()
                       || (c == QLatin1Char('-') && m_i + 1 < m_s.size() && m_s.at(m_i + 1).isDigit())) {
                QString text(c);
                ++m_i;
                // A point belongs to the number only if it is the first one and a digit follows.
                // "1.5" is one token, while "1.2.3" gives 1.2, a dot and 3, which the parser then
                // rejects. A leading minus was taken above only because a digit follows it; there
                // is no arithmetic in this syntax.
                bool dot = false;
                while (m_i < m_s.size()) {
                    const QChar d = m_s.at(m_i);
                    if (d.isDigit()) {
                        text.append(d);
                    } else if (d == QLatin1Char('.') && !dot && m_i + 1 < m_s.size()
                               && m_s.at(m_i + 1).isDigit()) {
                        dot = true;
                        text.append(d);
                    } else {
                        break;
                    }
                    ++m_i;
                }
                out->append({ Tok::Number, text, start });
            } else if (c.isLetter() || c == QLatin1Char('_')) {
                QString text;
                while (m_i < m_s.size()
                       && (m_s.at(m_i).isLetterOrNumber() || m_s.at(m_i) == QLatin1Char('_')))
                    text.append(m_s.at(m_i++));
                // Lowered for the keyword test only; the token keeps the spelling typed.
                const QString lower = text.toLower();
                Tok t = Tok::Name;
                if (lower == QLatin1String("and"))
                    t = Tok::And;
                else if (lower == QLatin1String("or"))
                    t = Tok::Or;
                else if (lower == QLatin1String("like"))
                    t = Tok::Like;
                out->append({ t, text, start });
            } else {
                *error = QStringLiteral("第%1个字符“%2”无法识别").arg(start + 1).arg(c);
                return false;
            }
        }
    }

private:
    const QString &m_s;
    qsizetype m_i = 0;
};

// Recursive descent with one method per level: orExpr, andExpr, primary, comparison. Each returns
// false once m_error is set, and the callers pass that straight up, so the first error is the one
// reported.
class Parser
{
public:
    Parser(const QVector<Token> &tokens, const FieldCatalog &catalog, const Dialect &dialect)
        : m_t(tokens), m_catalog(catalog), m_dialect(dialect)
    { }

    bool parse(CompiledCondition *out, QString *error)
    {
        QString sql;
        if (!orExpr(&sql))
            return fail(error);
        // A complete condition followed by something else, such as "a=1 b=2", stops here rather
        // than being cut short silently.
        if (peek().type != Tok::End) {
            m_error = QStringLiteral("第%1个字符起的“%2”多余").arg(peek().pos + 1).arg(peek().text);
            return fail(error);
        }
        // The result is written only now, so a failed parse leaves the caller's object as it was.
        out->sql = sql;
        out->binds = m_binds;
        return true;
    }

private:
    bool fail(QString *error)
    {
        *error = m_error;
        return false;
    }
    const Token &peek() const { return m_t.at(m_i); }
    const Token &take() { return m_t.at(m_i++); }
    // Returns false in every case so that callers can fail with "return expected(...)". At the end
    // of the text there is no character to point at, hence the separate wording.
    bool expected(const QString &what)
    {
        const Token &t = peek();
        m_error = t.type == Tok::End ? QStringLiteral("条件在末尾缺少%1").arg(what)
                                     : QStringLiteral("第%1个字符处应为%2").arg(t.pos + 1).arg(what);
        return false;
    }

    // AND binds tighter because each side of an OR is a whole andExpr. The SQL is joined without
    // added brackets, which keeps the meaning since SQL ranks the two the same way: a=1 or b=2 and
    // c=3 stays a OR (b AND c).
    bool orExpr(QString *sql)
    {
        if (!andExpr(sql))
            return false;
        while (peek().type == Tok::Or) {
            take();
            QString right;
            if (!andExpr(&right))
                return false;
            *sql += QStringLiteral(" OR ") + right;
        }
        return true;
    }

    bool andExpr(QString *sql)
    {
        if (!primary(sql))
            return false;
        while (peek().type == Tok::And) {
            take();
            QString right;
            if (!primary(&right))
                return false;
            *sql += QStringLiteral(" AND ") + right;
        }
        return true;
    }

    bool primary(QString *sql)
    {
        if (peek().type == Tok::LParen) {
            // Saved conditions are rows anyone with database access can write:
            // the recursion must have a bound.
            if (m_depth >= kMaxConditionDepth) {
                m_error = QStringLiteral("第%1个字符处括号嵌套超过%2层")
                              .arg(peek().pos + 1)
                              .arg(kMaxConditionDepth);
                return false;
            }
            take();
            QString inner;
            // Counts the brackets open around the current position. It is lowered before the
            // result is looked at, so that it is balanced on both paths, and brackets side by side
            // do not add up.
            ++m_depth;
            const bool ok = orExpr(&inner);
            --m_depth;
            if (!ok)
                return false;
            if (peek().type != Tok::RParen)
                return expected(QStringLiteral("“)”"));
            take();
            *sql = QLatin1Char('(') + inner + QLatin1Char(')');
            return true;
        }
        return comparison(sql);
    }

    bool name(QString *out)
    {
        const Token &t = peek();
        if (t.type != Tok::Name && t.type != Tok::QuotedName)
            return expected(QStringLiteral("字段名"));
        *out = take().text;
        return true;
    }

    // Handles one "field operator value" or "table.field operator value". The field is settled
    // first, because its kind decides which operators and literals are accepted and how the value
    // is bound. Each success path adds exactly one bind for the one value it compares with, which
    // keeps binds and placeholders in step.
    bool comparison(QString *sql)
    {
        const int at = peek().pos;
        QString first;
        if (!name(&first))
            return false;
        int field = -1;
        if (peek().type == Tok::Dot) {
            take();
            QString second;
            if (!name(&second))
                return false;
            field = m_catalog.find(first, second);
            if (field < 0) {
                m_error = QStringLiteral("字段【%1.%2】不在可查询的字段中").arg(first, second);
                return false;
            }
        } else {
            const QVector<int> found = m_catalog.named(first);
            if (found.isEmpty()) {
                m_error = QStringLiteral("字段【%1】不在可查询的字段中").arg(first);
                return false;
            }
            // A bare name must be unique among the tables; picking one of several would search a
            // column the user did not mean.
            if (found.size() > 1) {
                m_error = QStringLiteral("字段【%1】在多个表中都有，请写成“表名.字段名”").arg(first);
                return false;
            }
            field = found.first();
        }
        const FieldInfo &f = m_catalog.at(field);
        // Built from the catalogue's own spelling, not from the typed text.
        const QString column = Dialect::quote(f.table) + QLatin1Char('.') + Dialect::quote(f.name);
        if (f.kind == FieldKind::Other) {
            m_error = QStringLiteral("字段【%1】不能作为查询条件").arg(f.name);
            return false;
        }
        if (peek().type == Tok::Like) {
            take();
            if (f.kind != FieldKind::Text) {
                m_error = QStringLiteral("第%1个字符起：只有文字字段可以模糊匹配").arg(at + 1);
                return false;
            }
            if (peek().type != Tok::String)
                return expected(QStringLiteral("用单引号括起的文字"));
            m_binds.append(likeBind(take().text));
            *sql = m_dialect.likeIgnoreCase(column);
            return true;
        }
        if (peek().type != Tok::Op)
            return expected(QStringLiteral("比较符"));
        const QString op = take().text;
        // Still refers to the same token after take(), which only moves the index.
        const Token &lit = peek();
        switch (f.kind) {
        case FieldKind::Text:
            if (op != QLatin1String("=") && op != QLatin1String("<>")) {
                m_error = QStringLiteral("文字字段【%1】只能用“=”、“<>”或模糊匹配").arg(f.name);
                return false;
            }
            // A bare number is accepted too and bound as text, so a code made of digits needs no
            // quotes. Its digits stay as typed, with zeros in front kept.
            if (lit.type != Tok::String && lit.type != Tok::Number)
                return expected(QStringLiteral("用单引号括起的文字"));
            // lower() on both sides makes = and <> ignore case, as the LIKE branch does.
            m_binds.append(take().text);
            *sql = QStringLiteral("lower(%1) %2 lower(?)").arg(column, op);
            return true;
        case FieldKind::Number: {
            if (lit.type != Tok::Number)
                return expected(QStringLiteral("数值"));
            const QString n = take().text;
            bool whole = !n.contains(QLatin1Char('.'));
            // toLongLong() clears the flag when the number does not fit 64 bits, so such a value
            // takes the decimal path as well. 2147483647 is bound as an integer, 2147483648 and
            // 1.5 as decimals.
            const qlonglong v = whole ? n.toLongLong(&whole) : 0;
            if (whole && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                m_binds.append(v);
                *sql = QStringLiteral("%1 %2 ?").arg(column, op);
                return true;
            }
            // A fraction, or a whole number past 32 bits: compared as the exact
            // decimal typed; the cast keeps PostgreSQL from taking the
            // parameter as the column's integer type.
            m_binds.append(n);
            *sql = QStringLiteral("%1 %2 CAST(? AS NUMERIC)").arg(column, op);
            return true;
        }
        case FieldKind::Date: {
            if (lit.type != Tok::Date && lit.type != Tok::String)
                return expected(QStringLiteral("日期"));
            const QString text = take().text.trimmed();
            // The second format admits months and days of one digit, such as 2024-3-5. A date that
            // does not exist, such as 2024-02-30, fails both.
            QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                d = QDate::fromString(text, QStringLiteral("yyyy-M-d"));
            if (!d.isValid()) {
                m_error = QStringLiteral("“%1”不是“yyyy-mm-dd”形式的日期").arg(text);
                return false;
            }
            m_binds.append(m_dialect.dateValue(d));
            *sql = QStringLiteral("%1 %2 ?").arg(column, op);
            return true;
        }
        // Refused above before the operator is read; listed so that the switch names every kind.
        case FieldKind::Other:
            break;
        }
        return false;
    }

    // The pattern as written: % and _ are wildcards, [%] [_] [[] literal.
    static QString likeBind(const QString &pattern)
    {
        // A backslash marks the next character as literal in the result, so one in the pattern is
        // doubled. The pattern %50[%]% becomes %50\%%: the outer signs stay wildcards and the
        // bracketed one is literal. Any other "[" is copied as it is, so [ab] is no character set.
        QString out;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            if (c == QLatin1Char('[') && i + 2 < pattern.size() && pattern.at(i + 2) == QLatin1Char(']')
                && QStringLiteral("%_[").contains(pattern.at(i + 1))) {
                out.append(QLatin1Char('\\'));
                out.append(pattern.at(i + 1));
                // Together with the loop's own step this passes all three characters of the
                // bracketed form.
                i += 2;
            } else if (c == QLatin1Char('\\')) {
                out.append(QStringLiteral("\\\\"));
            } else {
                out.append(c);
            }
        }
        return out;
    }

    // The three references are not copies: tokens, catalogue and dialect must outlive the parser.
    const QVector<Token> &m_t;
    const FieldCatalog &m_catalog;
    const Dialect &m_dialect;
    int m_i = 0;
    int m_depth = 0;
    // In the order of the placeholders in the SQL, since both grow from left to right.
    QVariantList m_binds;
    QString m_error;
};

} // namespace

// Returns false with a message for the user in *error, which is left alone on success. Empty and
// overlong texts are turned away before any token is made. The length counts blanks at either end,
// although a text of blanks alone is treated as empty.
bool compileCondition(const QString &text, const FieldCatalog &catalog, const Dialect &dialect,
                      CompiledCondition *out, QString *error)
{
    QVector<Token> tokens;
    QString why;
    if (text.trimmed().isEmpty()) {
        *error = QStringLiteral("查询条件不能为空！");
        return false;
    }
    if (text.size() > kMaxConditionLength) {
        *error = QStringLiteral("查询条件有误，不能执行：条件长度超过%1个字符").arg(kMaxConditionLength);
        return false;
    }
    // The parser runs only if the lexer succeeded, since otherwise the token list has no End.
    if (!Lexer(text).run(&tokens, &why) || !Parser(tokens, catalog, dialect).parse(out, &why)) {
        *error = QStringLiteral("查询条件有误，不能执行：") + why;
        return false;
    }
    return true;
}

// The parser reads a date in either form: '...' arrives as a String token, which a date field
// accepts like #...#.
QString dateDelimiterOf(const Dialect &dialect)
{
    return dialect.isSqlite() ? QStringLiteral("#") : QStringLiteral("'");
}

// For number and date fields; the parser takes only the first two for text.
QStringList ConditionModel::orderOperators()
{
    return { QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral(">"),
             QStringLiteral(">="), QStringLiteral("<"),  QStringLiteral("<=") };
}

// The lexer undoes the doubling, so the value survives the round trip.
QString ConditionModel::quoteText(const QString &value)
{
    QString v = value;
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// Finds the value anywhere in the field, with its own wildcards taken literally: 50% becomes
// '%50[%]%', which likeBind() turns back. A "]" needs no brackets, as it has no meaning alone.
QString ConditionModel::likePattern(const QString &value)
{
    QString v;
    for (const QChar c : value) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('['))
            v += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            v += c;
    }
    return quoteText(QLatin1Char('%') + v + QLatin1Char('%'));
}

// Builds a row without adding it to the model. `field` must be a valid catalogue index. `shown` is
// the plain value and `chunk` the condition text; for the value O'Brien only the chunk has the
// doubled quote.
ConditionRow ConditionModel::makeRow(int field, const QString &op, const QVariant &value, bool andNext) const
{
    ConditionRow r;
    r.field = field;
    r.op = op;
    r.value = value;
    r.andNext = andNext;
    const FieldInfo &f = m_catalog.at(field);
    const QString name = m_catalog.textName(field);
    if (f.kind == FieldKind::Date || value.typeId() == QMetaType::QDate) {
        const QString d = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        r.shown = d;
        r.chunk = name + op + m_dateDelimiter + d + m_dateDelimiter;
    } else if (f.kind == FieldKind::Number) {
        // The digits as typed: printing a double would round and use exponents.
        r.shown = value.typeId() == QMetaType::QString ? numberText(value.toString())
                                                       : QString::number(value.toLongLong());
        r.chunk = name + op + r.shown;
    } else {
        r.shown = value.toString();
        if (op == QStringLiteral("模糊匹配"))
            r.chunk = name + QStringLiteral(" like ") + likePattern(r.shown);
        else
            r.chunk = name + op + quoteText(r.shown);
    }
    return r;
}

// Brings a typed number into the form the lexer reads, or returns an empty string when it is none.
// "+.5" becomes 0.5 and "-12." becomes -12, because the lexer knows no plus sign and needs a digit
// on both sides of the point. "1e5" is refused for its letter, "1.2.3" for the second point left
// in the fraction.
QString ConditionModel::numberText(const QString &typed)
{
    QString s = typed.trimmed();
    QString sign;
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(QLatin1Char('+'))) {
        if (s.at(0) == QLatin1Char('-'))
            sign = QStringLiteral("-");
        s.remove(0, 1);
    }
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? s : s.left(dot);
    QString fraction = dot < 0 ? QString() : s.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return QString();
    for (const QString &part : { whole, fraction })
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return QString();
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return fraction.isEmpty() ? sign + whole : sign + whole + QLatin1Char('.') + fraction;
}

// Each row's andNext joins it to the following row, so the last row's is ignored. No brackets are
// added: rows A and B or C are read as (A and B) or C. Without rows the text is empty, which
// compileCondition() refuses.
QString ConditionModel::text() const
{
    QString out;
    for (int i = 0; i < m_rows.size(); ++i) {
        out += m_rows.at(i).chunk;
        if (i + 1 < m_rows.size())
            out += m_rows.at(i).andNext ? QStringLiteral(" and ") : QStringLiteral(" or ");
    }
    return out;
}
