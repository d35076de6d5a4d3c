/*
 * Builds a dialog of nine labelled figures for the current day, fills it from the database and
 * prints it. The constructor creates the widgets from one table and wires the two buttons,
 * FormShow runs the queries and writes the boxes, and BitBtn1Click passes the texts of those boxes
 * to the report engine. The boxes are the only store between query and printout, so a preview
 * shows what FormShow last wrote and runs no query of its own here.
 */
#include "reports/statistics/todayDlg.h"

#include "core/Clock.h"
#include "core/Db.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/reportengine/ReportEngine.h"
#include "reports/statistics/StatsWindow.h"
#include "reports/statistics/TodayFigures.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace reports;

TfrmToday::TfrmToday(const QSqlDatabase &db, QWidget *parent) : FormShowHook(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmToday"));
    setWindowTitle(QStringLiteral("今日数据"));

    Label17 = new QLabel(this);
    Label17->setObjectName(QStringLiteral("Label17"));
    auto *group = new QGroupBox(QStringLiteral("今日数据信息"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *grid = new QGridLayout(group);
    struct Row
    {
        QLineEdit **edit;
        const char *name;
        const char16_t *label;
        const char16_t *unit;
    };
    // Each row holds the address of a member pointer, because the edits do not exist until the
    // loop below creates them and stores them through it. The third row, for example, lands in
    // grid row 2: caption, then Edit3, then unit.
    const Row rows[] = {
        { &Edit1, "Edit1", u"今日入库书籍:", u"本" }, { &Edit2, "Edit2", u"今日入库期刊:", u"本" },
        { &Edit3, "Edit3", u"今日办证读者:", u"人" }, { &Edit4, "Edit4", u"今日借出书籍:", u"本" },
        { &Edit5, "Edit5", u"今日归还书籍:", u"本" }, { &Edit6, "Edit6", u"今日借出期刊:", u"本" },
        { &Edit7, "Edit7", u"今日归还期刊:", u"本" }, { &Edit8, "Edit8", u"今日超期罚款:", u"元" },
        { &Edit9, "Edit9", u"今日丢失罚款:", u"元" },
    };
    int r = 0;
    for (const Row &row : rows) {
        *row.edit = valueEdit(group, row.name);
        grid->addWidget(new QLabel(QString::fromUtf16(row.label), group), r, 0, Qt::AlignRight);
        grid->addWidget(*row.edit, r, 1);
        grid->addWidget(new QLabel(QString::fromUtf16(row.unit), group), r, 2);
        ++r;
    }
    BitBtn1 = new QPushButton(QStringLiteral("打印(&P)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *top = new QVBoxLayout(this);
    top->addWidget(Label17);
    top->addWidget(group);
    top->addLayout(buttons);
    // The dialog follows its layout's size hint and the user cannot resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, &TfrmToday::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfrmToday::BitBtn2Click);
}

void TfrmToday::FormShow()
{
    // Read once, so that all eight queries use the same date even when midnight passes between
    // them.
    const QDate today = Clock::today();
    Label17->setText(QStringLiteral("今天日期:") + todayText());
    const QSqlDatabase db = Tdm::orMain(m_db);
    const QList<QPair<QLineEdit *, TodayBox>> boxes = {
        { Edit1, TodayBox::Books },
        { Edit2, TodayBox::Periodicals },
        { Edit3, TodayBox::Readers },
        { Edit4, TodayBox::BookLoans },
        { Edit5, TodayBox::BookReturns },
        { Edit6, TodayBox::PeriodicalLoans },
        { Edit7, TodayBox::PeriodicalReturns },
        { Edit9, TodayBox::LostFines },
    };
    // Edit8 has no TodayBox of its own. It shows the sum of the fines member over all eight
    // values, so it can only be written after the loop.
    Money fines;
    try {
        for (const auto &[edit, box] : boxes) {
            const TodayValue v = todayValue(db, box, today);
            edit->setText(v.text);
            fines = fines + v.fines;
        }
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    Edit8->setText(fixedText(fines, 1));
}

ReportHooks TfrmToday::frReport1BeforePrint() const
{
    ReportHooks hooks;
    const QString today = todayText();
    hooks.insert(QStringLiteral("Memo1"), ReportEngine::text(today));
    hooks.insert(QStringLiteral("Memo16"), ReportEngine::text(today));
    // The view names do not run in step with the boxes: Edit5 fills Memo14 but Edit6 fills Memo17,
    // as Memo16 already carries the date.
    const QList<QPair<const char *, QLineEdit *>> fills = {
        { "Memo10", Edit1 }, { "Memo11", Edit2 }, { "Memo12", Edit3 },
        { "Memo13", Edit4 }, { "Memo14", Edit5 }, { "Memo17", Edit6 },
        { "Memo18", Edit7 }, { "Memo19", Edit8 }, { "Memo29", Edit9 },
    };
    for (const auto &[view, edit] : fills)
        hooks.insert(QString::fromLatin1(view), ReportEngine::text(edit->text()));
    return hooks;
}

void TfrmToday::BitBtn1Click()
{
    // The ReportData is empty, so the day's figures reach the printout through the hooks alone.
    ReportEngine::preview(ReportEngine::windowLayout(QStringLiteral("TfrmToday")), ReportData(),
                          frReport1BeforePrint());
}

void TfrmToday::BitBtn2Click()
{
    reject();
}
