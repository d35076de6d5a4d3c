// tushuguan-setup: makes a new home folder for the program, restores a
// backup into a home, or enciphers a value for section [a] of a home's
// settings file.

#include "core/Installer.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSet>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The exit codes at the end of this text are those main returns, and the init options repeat
// kInitValueOptions and kInitFlags; change them together.
const char *kUsage = R"(用法：
  tushuguan-setup init HOME --operator NAME [--password-file FILE|-] [选项]
  tushuguan-setup restore HOME BACKUP
  tushuguan-setup encipher --home HOME VALUE
  tushuguan-setup --help
  tushuguan-setup --version

init 新建主目录 HOME：设置文件 set_ini/init_ini.ini、安装设置 set_ini/install.ini
（只有所有者可读写）、各个文件夹、主数据库和第一个操作员（全部权限）。
已有设置或数据库的主目录不会被覆盖。

  --operator NAME                第一个操作员的用户名
  --password-file FILE           口令在 FILE 的第一行；"-" 或不给出时在终端上
                                 输入两次（不回显）。标准输入不是终端时，"-"
                                 读取它的第一行；不给出则拒绝安装（退出码 2）

主数据库默认是 HOME/excel/excel.cab（SQLite）。改用 PostgreSQL 服务器：
  --server HOST[,PORT]           服务器地址；HOST 可以是套接字文件夹（以 / 开头）
  --user USER                    服务器用户名
  --server-password-file FILE    服务器口令（第一行）；不给出时口令为空
  --database NAME                新建的主数据库名（已存在则拒绝）
  --no-catalogues                不在服务器上创建 allmarc 和 masternew
                                 （默认在它们不存在时创建）

设置文件 [a] 节（用新生成的密钥加密）：
  --z3950-host HOST              Z39.50 服务器（默认 127.0.0.1）
  --z3950-port PORT              Z39.50 端口（默认 210）
  --z3950-database NAME          Z39.50 数据库名（默认 Default）
  --z3950-user USER              Z39.50 用户名（默认为空）
  --z3950-password-file FILE     Z39.50 口令（第一行；默认为空）
  --catalogue-server HOST[,PORT] 编目服务器 allmarc 的地址
                                 （默认同 --server，否则 127.0.0.1）

安装设置：
  --catalogue-user USER          编目服务器用户名（默认 sa，用 --server 时同 --user）
  --catalogue-password-file FILE 编目服务器口令（默认为空，用 --server 时同服务器口令）
  --detail-code DIGITS           明细模式代码，5 位数字（默认随机生成）
  --web-password-file FILE       网站用户“超级用户”的初始口令（默认随机 5 个字符）
  --hash-limits interactive|minimum
                                 口令散列的强度（minimum 仅供测试）

restore 用“备份退出”写下的备份文件 BACKUP（HOME/backup/ 下的 yyyy-mm-dd.mdb，
或服务器数据库的 yyyy-mm-dd.bak）还原主目录 HOME 的主数据库：设置文件指明的
SQLite 文件或服务器上的数据库。先检查备份是否完整、是否本程序的数据库；原来的
主数据库改名保留，还原成功后才换上新的。程序正在使用主目录时拒绝还原。

encipher 输出 VALUE 在主目录 HOME 的密钥下的加密形式（写入 [a] 节用）。

退出码：0 成功，1 安装或还原失败（没有留下改动），2 参数错误。
)";

// Thrown for bad arguments, unreadable password files and passwords that don't match; main turns
// it into exit code 2.
struct UsageError {
    QString message;
};

void printErr(const QString &text)
{
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during fputs.
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

// Results go to stdout while prompts and errors go to stderr, so the output of encipher can be
// captured on its own.
void printOut(const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stdout);
}

// Options that take a value, and flags.
const QSet<QString> kInitValueOptions = {
    QStringLiteral("--operator"),          QStringLiteral("--password-file"),
    QStringLiteral("--server"),            QStringLiteral("--user"),
    QStringLiteral("--server-password-file"), QStringLiteral("--database"),
    QStringLiteral("--z3950-host"),        QStringLiteral("--z3950-port"),
    QStringLiteral("--z3950-database"),    QStringLiteral("--z3950-user"),
    QStringLiteral("--z3950-password-file"), QStringLiteral("--catalogue-server"),
    QStringLiteral("--catalogue-user"),    QStringLiteral("--catalogue-password-file"),
    QStringLiteral("--detail-code"),       QStringLiteral("--web-password-file"),
    QStringLiteral("--hash-limits")};
// Kept apart from the value options so that a flag does not swallow the next argument, as in
// "--no-catalogues HOME".
const QSet<QString> kInitFlags = {QStringLiteral("--no-catalogues")};
const QSet<QString> kEncipherValueOptions = {QStringLiteral("--home")};

// Keys keep their leading dashes. An option given with an empty value is still present in values,
// which lets callers tell it from one not given.
struct Parsed {
    QMap<QString, QString> values;
    QSet<QString> flags;
    QStringList positional;
};

// Walks the arguments once and throws at the first bad one; options and positional arguments may
// be mixed. "H --user=a --no-catalogues" gives positional [H], values {--user: a} and flags
// {--no-catalogues}.
Parsed parse(const QStringList &args, const QSet<QString> &valueOptions, const QSet<QString> &flags)
{
    Parsed p;
    bool onlyPositional = false;
    for (int i = 0; i < args.size(); ++i) {
        QString a = args.at(i);
        // A lone "-" or a word with one dash counts as positional. After a bare "--" everything
        // does, which is how a HOME or VALUE starting with two dashes can be given.
        if (onlyPositional || !a.startsWith(QLatin1String("--"))) {
            p.positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyPositional = true;
            continue;
        }
        QString value;
        bool hasValue = false;
        const int eq = a.indexOf(QLatin1Char('='));
        // Only the first "=" splits, so "--user=a=b" has the value "a=b". Without "=" the index is
        // -1 and the value is looked for in the next argument.
        if (eq > 0) {
            value = a.mid(eq + 1);
            a = a.left(eq);
            hasValue = true;
        }
        // Must come after the "=" part is cut off, so that "--user=a --user b" is caught as a
        // repeat.
        if (p.values.contains(a) || p.flags.contains(a))
            throw UsageError{QStringLiteral("参数 %1 给出了两次").arg(a)};
        if (flags.contains(a)) {
            if (hasValue)
                throw UsageError{QStringLiteral("参数 %1 不带值").arg(a)};
            p.flags.insert(a);
            continue;
        }
        if (!valueOptions.contains(a))
            throw UsageError{QStringLiteral("未知的参数 %1").arg(a)};
        if (!hasValue) {
            // A next word starting with "--" means the value was forgotten. Such a value can still
            // be given as "--user=--x", and a single "-" passes, as --password-file needs.
            if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--")))
                throw UsageError{QStringLiteral("参数 %1 缺少值").arg(a)};
            // Moves the loop index too, so the value is not read again as a positional argument.
            value = args.at(++i);
        }
        p.values.insert(a, value);
    }
    return p;
}

// Cuts at the newline first, and only then can a carriage return be last: "abc\r\nxyz" becomes
// "abc\r" and then "abc". Text without a newline is kept whole, and empty input gives an empty
// string.
QString firstLine(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    const int nl = text.indexOf(QLatin1Char('\n'));
    if (nl >= 0)
        text.truncate(nl);
    if (text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

// Reads no further than the first newline. An empty first line is returned as an empty string, and
// the caller decides whether that is allowed; option serves only the error message.
QString readSecretFile(const QString &option, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UsageError{QStringLiteral("%1：不能读取文件 %2（%3）").arg(option, path, f.errorString())};
    return firstLine(f.readLine());
}

// getline drops the newline. At end of input the result is an empty string, not an error.
std::string readLine()
{
    std::string line;
    std::getline(std::cin, line);
    return line;
}

// Prompts on stderr and reads one line with the terminal's echo off. If the terminal settings
// can't be read, it reads the line without changing them.
QString readHidden(const QString &prompt)
{
    printErr(prompt);
    termios old {};
    const bool tty = tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the switch, so keys pressed ahead of the
        // prompt don't become part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const std::string line = readLine();
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The Enter key was not echoed either, so the cursor would otherwise stay on the prompt's
        // line.
        printErr(QStringLiteral("\n"));
    }
    return firstLine(QByteArray::fromStdString(line));
}

// Tries the sources in a fixed order: a named file, then a terminal asked twice, then the first
// line of piped input if "-" was given. On a terminal "-" therefore prompts just as no option
// does.
QString operatorPassword(const Parsed &p)
{
    const QString file = p.values.value(QStringLiteral("--password-file"));
    if (!file.isEmpty() && file != QLatin1String("-"))
        return readSecretFile(QStringLiteral("--password-file"), file);
    if (isatty(STDIN_FILENO)) {
        const QString first = readHidden(QStringLiteral("操作员口令："));
        const QString second = readHidden(QStringLiteral("再输入一次："));
        if (first != second)
            throw UsageError{QStringLiteral("两次输入的口令不同")};
        return first;
    }
    if (file == QLatin1String("-"))
        return firstLine(QByteArray::fromStdString(readLine()));
    // Piped input is not used unless "-" asked for it, so a script that forgot the option gets an
    // error.
    throw UsageError{QStringLiteral("没有给出操作员口令：请用 --password-file FILE，或在终端上运行")};
}

// Checks the arguments, fills the options, reads the secret files and asks for the operator's
// password last, so that mistakes show up before anyone has to type.
int runInit(const QStringList &args)
{
    const Parsed p = parse(args, kInitValueOptions, kInitFlags);
    if (p.positional.isEmpty())
        throw UsageError{QStringLiteral("init 需要主目录 HOME")};
    if (p.positional.size() > 1)
        throw UsageError{QStringLiteral("多余的参数 %1").arg(p.positional.at(1))};
    if (!p.values.contains(QStringLiteral("--operator")))
        throw UsageError{QStringLiteral("缺少 --operator NAME（第一个操作员的用户名）")};

    Installer::Options o;
    o.home = p.positional.constFirst();
    o.operatorName = p.values.value(QStringLiteral("--operator"));
    o.server = p.values.value(QStringLiteral("--server"));
    o.serverUser = p.values.value(QStringLiteral("--user"));
    o.database = p.values.value(QStringLiteral("--database"));
    // An empty server, even from "--server=", selects the SQLite database. Options that matter
    // only to a server are then refused, so the user learns they would have no effect.
    if (o.server.isEmpty()) {
        for (const char *only : {"--user", "--server-password-file", "--database", "--no-catalogues"}) {
            const QString name = QString::fromLatin1(only);
            if (p.values.contains(name) || p.flags.contains(name))
                throw UsageError{QStringLiteral("%1 只能与 --server 一起使用").arg(name)};
        }
    }
    o.createCatalogues = !p.flags.contains(QStringLiteral("--no-catalogues"));
    // Without the option the field keeps the default set in Installer::Options; an option given as
    // empty, such as "--z3950-user=", overwrites it.
    auto setIfGiven = [&](const char *option, QString &target) {
        const QString name = QString::fromLatin1(option);
        if (p.values.contains(name))
            target = p.values.value(name);
    };
    setIfGiven("--z3950-host", o.z3950Host);
    setIfGiven("--z3950-port", o.z3950Port);
    setIfGiven("--z3950-database", o.z3950Database);
    setIfGiven("--z3950-user", o.z3950User);
    setIfGiven("--catalogue-server", o.catalogueServer);
    setIfGiven("--detail-code", o.detailCode);
    // Left untouched when not given, since the default described in the usage text depends on
    // --server.
    if (p.values.contains(QStringLiteral("--catalogue-user")))
        o.catalogueUser = p.values.value(QStringLiteral("--catalogue-user"));

    const QString limits = p.values.value(QStringLiteral("--hash-limits"), QStringLiteral("interactive"));
    // A misspelt value is refused, not treated as the default.
    if (limits != QLatin1String("interactive") && limits != QLatin1String("minimum"))
        throw UsageError{QStringLiteral("--hash-limits 只能是 interactive 或 minimum，不是“%1”").arg(limits)};
    o.minimumHashLimits = limits == QLatin1String("minimum");

    // The pointers lead straight into o, so each file's first line lands in its field. The option
    // name is also passed on for the error message.
    const QList<QPair<const char *, QString *>> secretFiles = {{"--server-password-file", &o.serverPassword},
                                                             {"--z3950-password-file", &o.z3950Password},
                                                             {"--web-password-file", &o.webPassword}};
    for (const auto &[option, target] : secretFiles) {
        const QString name = QString::fromLatin1(option);
        if (p.values.contains(name))
            *target = readSecretFile(name, p.values.value(name));
    }
    if (p.values.contains(QStringLiteral("--catalogue-password-file")))
        o.cataloguePassword = readSecretFile(QStringLiteral("--catalogue-password-file"),
                                             p.values.value(QStringLiteral("--catalogue-password-file")));
    // An empty webPassword could not be told from the option being left out, for which the usage
    // text promises a random password.
    if (p.values.contains(QStringLiteral("--web-password-file")) && o.webPassword.isEmpty())
        throw UsageError{QStringLiteral("--web-password-file：文件的第一行是空的")};

    // Everything that needs no password is checked before asking for it.
    o.operatorPassword = QStringLiteral("-");
    // The provisional "-" set above keeps this first pass from failing just because no password is
    // known yet. If validate ever refuses "-", each init would stop here.
    if (auto e = Installer::validate(o))
        throw UsageError{*e};
    o.operatorPassword = operatorPassword(p);
    // Second pass, now with the real password, which the first one could not judge.
    if (auto e = Installer::validate(o))
        throw UsageError{*e};

    // An Installer::Error passes through to main, so the success text is printed only after init
    // has returned.
    const QStringList report = Installer::init(o);
    printOut(QStringLiteral("安装完成。\n"));
    for (const QString &line : report)
        printOut(QStringLiteral("  ") + line + QLatin1Char('\n'));
    return 0;
}

// Both option sets are empty, so any word starting with "--" is refused as unknown; a path of that
// form must follow a bare "--".
int runRestore(const QStringList &args)
{
    const Parsed p = parse(args, {}, {});
    // Requiring two arguments first makes the indexes 0 and 1 below valid; a third is named in its
    // own error.
    if (p.positional.size() < 2)
        throw UsageError { QStringLiteral("restore 需要主目录 HOME 和备份文件 BACKUP") };
    if (p.positional.size() > 2)
        throw UsageError { QStringLiteral("多余的参数 %1").arg(p.positional.at(2)) };
    const QStringList report = Installer::restore(p.positional.at(0), p.positional.at(1));
    printOut(QStringLiteral("还原完成。\n"));
    for (const QString &line : report)
        printOut(QStringLiteral("  ") + line + QLatin1Char('\n'));
    return 0;
}

// Prints only the enciphered value and a newline, with no heading, so the output can be pasted or
// piped as it is.
int runEncipher(const QStringList &args)
{
    const Parsed p = parse(args, kEncipherValueOptions, {});
    if (!p.values.contains(QStringLiteral("--home")))
        throw UsageError{QStringLiteral("encipher 需要 --home HOME")};
    // Covers both none and too many: with no value the message asks for one, and with two or more
    // it names the second.
    if (p.positional.size() != 1)
        throw UsageError{p.positional.isEmpty() ? QStringLiteral("encipher 需要一个要加密的值")
                                                : QStringLiteral("多余的参数 %1").arg(p.positional.at(1))};
    printOut(Installer::encipher(p.values.value(QStringLiteral("--home")), p.positional.constFirst()) + QLatin1Char('\n'));
    return 0;
}

} // namespace

// Picks the command from the first argument and passes the rest to its function. Commands run
// inside the try block, so their errors become exit codes here: 2 for UsageError and 1 for
// Installer::Error.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Drops the program's name; the application object must exist before arguments() is called.
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.isEmpty())
            throw UsageError{QStringLiteral("没有给出命令")};
        const QString command = args.constFirst();
        if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
            printOut(QString::fromUtf8(kUsage));
            return 0;
        }
        // Looks at all arguments before a command runs; otherwise "init --help" would reach parse
        // and fail as an unknown option.
        if (args.contains(QStringLiteral("--help"))) {
            printOut(QString::fromUtf8(kUsage));
            return 0;
        }
        if (command == QLatin1String("--version")) {
            printOut(QStringLiteral("tushuguan-setup " TSG_VERSION "\n"));
            return 0;
        }
        if (command == QLatin1String("init"))
            return runInit(args.mid(1));
        if (command == QLatin1String("restore"))
            return runRestore(args.mid(1));
        if (command == QLatin1String("encipher"))
            return runEncipher(args.mid(1));
        throw UsageError{QStringLiteral("未知的命令 %1").arg(command)};
    } catch (const UsageError &e) {
        printErr(QStringLiteral("tushuguan-setup：错误：%1\n用 tushuguan-setup --help 查看用法。\n").arg(e.message));
        return 2;
    } catch (const Installer::Error &e) {
        // The list can't be empty here, because an empty one throws UsageError before any
        // Installer call. The added sentence is for init only; restore and encipher print just the
        // error's own message.
        const bool init = args.constFirst() == QLatin1String("init");
        printErr(QStringLiteral("tushuguan-setup：错误：%1\n%2")
                     .arg(e.message(), init ? QStringLiteral("没有留下任何改动。\n") : QString()));
        return 1;
    }
}
