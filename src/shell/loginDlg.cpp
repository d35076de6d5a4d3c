#include "shell/loginDlg.h"

#include "core/Db.h"
#include "core/Dialect.h"
#include "core/FormHelpers.h"
#include "core/Home.h"
#include "core/Messages.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "core/Tdm.h"
#include "core/WindowRegistry.h"
#include "platform/CardReaderWriter.h"
#include "shell/SessionWindow.h"
#include "shell/Skins.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSqlRecord>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

using namespace Qt::Literals::StringLiterals;

Tfrmlogin *frmlogin()
{
    return qobject_cast<Tfrmlogin *>(WindowRegistry::instance().existing(u"frmlogin"_s));
}

namespace {

// A row from before hashing is stored hashed at its first log-in. When the
// database refuses (an older column too short for a hash until the upgrade
// widens it), the operator is in all the same and the plain row keeps
// working; the log gets the database's first line, which names no value.
void storeHashed(const QSqlDatabase &db, const QString &name, const QVariant &stored, const QString &typed)
{
    const QString hashed = Password::hash(typed);
    QString error = u"the hash could not be made"_s;
    if (!hashed.isEmpty()) {
        const bool done = stored.isNull()
            ? Db::tryExec(db, uR"(UPDATE "管理员" SET "密码" = ? WHERE "用户名" = ? AND "密码" IS NULL)"_s,
                          { hashed, name }, &error)
            : Db::tryExec(db, uR"(UPDATE "管理员" SET "密码" = ? WHERE "用户名" = ? AND "密码" = ?)"_s,
                          { hashed, name, stored.toString() }, &error);
        if (done)
            return;
    }
    qWarning("log-in: a plain password stays unhashed: %s", qPrintable(error.section(u'\n', 0, 0).trimmed()));
}

// The banner behind the log-in fields: the installed picture, or without one
// a plain banner with the program's name, painted straight into the window.
class BannerLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!pixmap().isNull()) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(40, 96, 160));
        g.setColorAt(0.45, QColor(120, 170, 220));
        g.setColorAt(0.46, QColor(236, 242, 250));
        g.setColorAt(1, QColor(214, 228, 244));
        p.fillRect(rect(), g);
        QFont f = font();
        f.setPointSize(24);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 30, width(), 90), Qt::AlignCenter, u"图书馆管理系统"_s);
    }
};
} // namespace

Tfrmlogin::Tfrmlogin(QWidget *parent) : FormShowHook(parent)
{
    // While the log-in form exists its values rule, read or not.
    State.reset();
    State.ParametersRead = true;
    setObjectName(u"frmlogin"_s);
    setWindowTitle(u"登录"_s);
    setFixedSize(520, 340);
    // Unhinted text: the hinter's set-up for a CJK face (a walk over all its
    // characters, then every glyph hinted for its width) took about a fifth of
    // the time to the form's first paint. The form has a few short labels,
    // drawn as their outlines are; the main window keeps the desktop's hinting.
    QFont unhinted = font();
    unhinted.setHintingPreference(QFont::PreferNoHinting);
    setFont(unhinted);

    Image3 = new BannerLabel(this);
    Image3->setObjectName(u"Image3"_s);
    Image3->setScaledContents(true);
    Image3->setGeometry(rect());
    Image3->lower();

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setEditable(false);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(u"Edit1"_s);
    Edit1->setEchoMode(QLineEdit::Password);
    ComboBox1->setMinimumWidth(200);

    // The click areas on the banner.
    Image1 = new QToolButton(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setText(u"登 录"_s);
    Image4 = new QToolButton(this);
    Image4->setObjectName(u"Image4"_s);
    Image4->setText(u"取 消"_s);
    for (QToolButton *b : { Image1, Image4 }) {
        b->setCursor(Qt::PointingHandCursor);
        b->setMinimumSize(90, 32);
        b->setFocusPolicy(Qt::NoFocus);
    }

    // The buttons stay out of sight; Enter and Escape reach them.
    BitBtn1 = new QPushButton(u"登录(&E)"_s, this);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(u"取消(&C)"_s, this);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    BitBtn1->hide();
    BitBtn2->hide();

    auto *form = new QFormLayout;
    form->addRow(u"用户名："_s, ComboBox1);
    form->addRow(u"密  码："_s, Edit1);
    auto *clicks = new QHBoxLayout;
    clicks->addStretch();
    clicks->addWidget(Image1);
    clicks->addSpacing(16);
    clicks->addWidget(Image4);
    clicks->addStretch();
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(60, 150, 60, 30);
    top->addLayout(form);
    top->addSpacing(12);
    top->addLayout(clicks);
    top->addStretch();

    connect(Image1, &QToolButton::clicked, this, &Tfrmlogin::BitBtn1Click);
    connect(Image4, &QToolButton::clicked, this, &Tfrmlogin::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmlogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmlogin::BitBtn2Click);

    FormCreate();
}

void Tfrmlogin::FormCreate()
{
    // The ID-card reader library is bound by the card-device layer on first use.
    loadBanner();
    if (!Tdm::exists())
        return;
    Tdm &dm = Tdm::instance();
    const QString skin = dm.settings().read(Settings::skin);
    if (dm.NeutralBranding == 1 || skin == Skins::none())
        Skins::clear();
    else
        Skins::apply(skin);
}

void Tfrmlogin::loadBanner()
{
    const bool neutral = !Tdm::exists() || Tdm::instance().NeutralBranding == 1;
    QPixmap banner(Home::path(neutral ? u"photo/tsgtopoem.jpg"_s : u"photo/tsgtop.jpg"_s));
    // No picture installed: the label paints the plain banner.
    Image3->setPixmap(banner);
}

Tfrmlogin::~Tfrmlogin()
{
    State.reset();
}

namespace {

// What the form reads from the database each time it is shown.
struct LoginFigures
{
    QString libraryName;
    std::optional<QVariantMap> parameters; // the 参数设置 row by its columns; none without one
    QStringList operators; // in the order they were added
};

// On PostgreSQL one statement, one round trip to the server, which the form
// waits for: the parameter row as JSON under whichever columns this
// database's version has, the operators ordered by their key where there is
// one (a database from before it has only its rows' order).
LoginFigures readLoginFigures(const QSqlDatabase &db)
{
    LoginFigures f;
    if (Dialect::of(db).isPostgres()) {
        QSqlQuery q = Db::exec(
            db,
            uR"(SELECT (SELECT "图书馆名称" FROM "系统信息" LIMIT 1), )"
            R"((SELECT CAST(row_to_json(p) AS text) FROM "参数设置" p LIMIT 1), )"
            R"((SELECT CAST(json_agg(o.n ORDER BY o.k, o.c) AS text) FROM (SELECT u."用户名" AS n, )"
            "CAST((SELECT v.value FROM jsonb_each_text(to_jsonb(u)) v WHERE lower(v.key) = 'id') AS bigint) "
            "AS k, "
            R"(u.ctid AS c FROM "管理员" u) o))"_s);
        if (!q.next())
            return f;
        f.libraryName = q.value(0).toString();
        if (!q.isNull(1))
            f.parameters = QJsonDocument::fromJson(q.value(1).toString().toUtf8()).object().toVariantMap();
        for (const QJsonValue &name : QJsonDocument::fromJson(q.value(2).toString().toUtf8()).array())
            f.operators.append(name.toString());
        return f;
    }
    QSqlQuery info = Db::exec(db, uR"(SELECT "图书馆名称" FROM "系统信息")"_s);
    f.libraryName = info.next() ? info.value(0).toString() : QString();
    QSqlQuery q = Db::exec(db, uR"(SELECT * FROM "参数设置")"_s);
    if (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap row;
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), r.value(i));
        f.parameters = row;
    }
    QSqlQuery names
        = Db::exec(db, uR"(SELECT "用户名" FROM "管理员")"_s + FormHelpers::insertionOrder(db, u"管理员"_s));
    while (names.next())
        f.operators.append(names.value(0).toString());
    return f;
}

} // namespace

QStringList Tfrmlogin::readParameters()
{
    const LoginFigures f = readLoginFigures(Tdm::instance().ADOConnection1());
    LibraryName = f.libraryName;
    if (!f.parameters)
        return f.operators;
    const QVariantMap &r = *f.parameters;
    ShowOverdueAtStart = r.value(u"显示超期"_s).toString();
    OneToOne = r.value(u"一对一"_s).toInt();
    KindCondition = r.value(u"种类条件"_s).toString();
    CardValidYears = r.value(u"有效期"_s).toInt();
    // Before the upgrade the column is missing; right after it, empty.
    bool ok = false;
    const QVariant stored = r.value(u"还书"_s);
    const int mode = stored.isNull() ? 0 : stored.toString().trimmed().toInt(&ok);
    ReturnMode = ok ? mode : 1;
    return f.operators;
}

void Tfrmlogin::FormShow()
{
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    ComboBox1->clear();
    Edit1->clear();
    if (!Tdm::exists())
        return;
    Tdm &dm = Tdm::instance();
    const Settings &settings = dm.settings();
    BackgroundPicture = settings.read(Settings::backgroundPicture);
    CardReaderPort = settings.read(Settings::cardReaderPort);
    OpenCardReader = settings.read(Settings::openCardReader);
    if (OpenCardReader && CardReaderWriter::HCE300_Open(CardReaderPort) != 0)
        Messages::instance().error(u"读卡机初始化失败！请在系统设置里进行设置！"_s);

    // A server that is still being connected to does not hold up the
    // form: its operators come when it answers.
    m_operatorsPending = dm.mainDatabaseOpening();
    if (m_operatorsPending)
        connect(&dm, &Tdm::mainDatabaseReady, this, &Tfrmlogin::OperatorsReady, Qt::UniqueConnection);
    else
        listOperators();
    Edit1->setFocus();
}

void Tfrmlogin::listOperators()
{
    if (Tdm::instance().mainConnected()) {
        try {
            ComboBox1->addItems(readParameters());
        } catch (const DbError &e) {
            Messages::instance().error(e.message());
        }
    }
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
}

void Tfrmlogin::OperatorsReady()
{
    if (std::exchange(m_operatorsPending, false))
        listOperators();
}

void Tfrmlogin::BitBtn1Click()
{
    // A log-in before the database has answered waits for it and its
    // operators, the first of which is then chosen, as on a form that
    // showed them at once.
    if (Tdm::exists())
        Tdm::instance().waitForMainDatabase();
    Messages &msg = Messages::instance();
    const QString name = ComboBox1->currentText();
    if (ComboBox1->currentIndex() < 0 || name.isEmpty()) {
        msg.warning(u"请选择用户名！"_s);
        ComboBox1->setFocus();
        return;
    }
    const QString typed = Edit1->text();
    if (const QString why = Password::unavailable(); !why.isEmpty()) {
        msg.error(why);
        return;
    }
    const QSqlDatabase db = Tdm::instance().ADOConnection1();
    QSqlRecord row;
    bool found = false;
    try {
        QSqlQuery q = Db::exec(db, uR"(SELECT * FROM "管理员" WHERE "用户名" = ?)"_s, { name });
        found = q.next();
        if (found)
            row = q.record();
    } catch (const DbError &e) {
        msg.error(e.message());
        return;
    }
    const QString stored = row.value(u"密码"_s).toString();
    if (!found || !Password::verify(stored, typed)) {
        msg.warning(u"密码输入错误！"_s, u"警告"_s);
        Edit1->selectAll();
        Edit1->setFocus();
        return;
    }
    if (!Password::isHash(stored))
        storeHashed(db, name, row.value(u"密码"_s), typed);

    // No desk before the expired reservations are released.
    Tdm::instance().releaseReservationsOnce();
    OperatorName = name;
    State.Rights = OperatorRights::fromRecord(row);
    hide();
    if (auto *main = dynamic_cast<SessionWindow *>(WindowRegistry::instance().window(u"frmmain"_s)))
        main->enterSession(State.Rights, LibraryName);
}

void Tfrmlogin::BitBtn2Click()
{
    emit programEndRequested();
    QCoreApplication::exit(0);
}

void Tfrmlogin::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        BitBtn1->click();
        return;
    case Qt::Key_Escape:
        BitBtn2->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void Tfrmlogin::closeEvent(QCloseEvent *event)
{
    CommitGridLayouts();
    QWidget::closeEvent(event);
}

void Tfrmlogin::CommitGridLayouts()
{
    static const char *const names[]
        = { "qkfind", "readerfind",   "bookfind",       "qk",         "reader",
            "book",   "bookLendfind", "bookReturnfind", "qkLendfind", "qkReturnfind" };
    for (const char *name : names) {
        const QString working = Home::path(u"database/%1ls.txt"_s.arg(QLatin1String(name)));
        if (!QFile::exists(working))
            continue;
        const QString saved = Home::path(u"database/%1.txt"_s.arg(QLatin1String(name)));
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(working).toStdString(),
                                QFile::encodeName(saved).toStdString(), ec);
        if (ec)
            qWarning("cannot commit grid layout %s: %s", name, ec.message().c_str());
    }
}
