/*
 * Builds one window from a profile and keeps two things apart: the rows in m_rows and the template
 * picked by m_choice. The query buttons and the class tree replace the rows through open and then
 * call refresh; a radio button changes only the choice and refreshes without a new query. A failed
 * query is caught in the slot, which returns before refresh, so the preview still matches the
 * rows. Showing the window loads the tree and then all rows.
 */
#include "reports/labels/LabelWindow.h"

#include "catalogue/trees/ClassTree.h"
#include "catalogue/trees/ClassTreeView.h"
#include "core/Db.h"
#include "core/Dialect.h"
#include "core/FormHelpers.h"
#include "core/Messages.h"
#include "core/Tdm.h"
#include "core/find/FindWindows.h"
#include "core/find/TfrmFindTy.h"
#include "core/reportengine/ReportEngine.h"
#include "core/reportengine/ReportPreviewWidget.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace reports {

using namespace catalogue;

LabelWindow::LabelWindow(const Profile &profile, const QSqlDatabase &db, QWidget *parent)
    : FormShowHook(parent), m_profile(profile), m_db(db)
{
    setObjectName(profile.objectName);
    setWindowTitle(profile.caption);
    resize(1000, 700);

    SpeedButton1 = FormHelpers::toolButton(this, "SpeedButton1", QStringLiteral("高级查询"), true);
    SpeedButton2 = FormHelpers::toolButton(this, "SpeedButton2", QStringLiteral("显示全部"), true);
    SpeedButton3 = FormHelpers::toolButton(this, "SpeedButton3", QStringLiteral("开始打印"), true);
    SpeedButton4 = FormHelpers::toolButton(this, "SpeedButton4", QStringLiteral("退出操作"), true);

    auto *toolbar = new QHBoxLayout;
    for (QToolButton *b : { SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4 })
        toolbar->addWidget(b);
    toolbar->addSpacing(16);
    // The button ids are indexes into profile.choices, so a toggled id can go to setChoice as it
    // is.
    auto *group = new QButtonGroup(this);
    // One template needs no choice.
    for (int i = 0; profile.choices.size() > 1 && i < profile.choices.size(); ++i) {
        auto *r = new QRadioButton(profile.choices.at(i).caption, this);
        r->setObjectName(QStringLiteral("RadioButton%1").arg(i + 1));
        group->addButton(r, i);
        toolbar->addWidget(r);
        RadioButtons.append(r);
    }
    toolbar->addStretch();
    // Checked before idToggled is connected below, so building the window starts no refresh;
    // m_choice is already 0.
    if (!RadioButtons.isEmpty())
        RadioButtons.first()->setChecked(true);

    frPreview1 = new ReportPreviewWidget(this);
    frPreview1->setObjectName(QStringLiteral("frPreview1"));

    auto *splitter = new QSplitter(this);
    // Without a showAllWord TreeView1 stays null, which loadTree and TreeView1Click test for.
    if (!profile.showAllWord.isEmpty()) {
        TreeView1 = new QTreeWidget(this);
        TreeView1->setObjectName(QStringLiteral("TreeView1"));
        TreeView1->setHeaderHidden(true);
        TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
        splitter->addWidget(TreeView1);
        connect(TreeView1, &QTreeWidget::itemClicked, this, &LabelWindow::TreeView1Click);
    }
    splitter->addWidget(frPreview1);
    // The preview is the last pane with or without a tree: index 1 beside one, index 0 alone.
    splitter->setStretchFactor(splitter->count() - 1, 1);
    if (TreeView1)
        splitter->setSizes({ 220, 780 });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(splitter, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &LabelWindow::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &LabelWindow::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &LabelWindow::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &LabelWindow::SpeedButton4Click);
    // A switch toggles two buttons, the old one off and the new one on; only the second carries
    // the new choice.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            setChoice(id);
    });
}

QSqlDatabase LabelWindow::database() const
{
    return Tdm::orMain(m_db);
}

void LabelWindow::FormShow()
{
    loadTree();
    frPreview1->setZoomMode(ReportPreviewWidget::ZoomMode::PageWidth);
    SpeedButton2Click();
}

// A missing cache file leaves the tree empty without a message. If loading reports an error, the
// tree is still filled with what was returned before the error is shown.
void LabelWindow::loadTree()
{
    if (!TreeView1)
        return;
    TreeView1->clear();
    // These windows only read the cache; the list windows and the tree
    // editors are the ones that build it.
    const QString path = classCachePath(ClassKind::Book);
    if (!QFileInfo::exists(path))
        return;
    const ClassTrees::Loaded loaded = ClassTrees::loadCache(path);
    fillClassTree(TreeView1, loaded.tree);
    if (!loaded.ok())
        Messages::instance().error(loaded.error);
}

void LabelWindow::setChoice(int index)
{
    if (index < 0 || index >= m_profile.choices.size())
        return;
    // setChecked re-enters this method through the group. The inner call stores the choice and
    // refreshes; the outer one then finds index equal to m_choice and returns, so the layout runs
    // once.
    if (index < RadioButtons.size() && !RadioButtons.at(index)->isChecked())
        RadioButtons.at(index)->setChecked(true); // comes back here through the group
    if (index == m_choice)
        return;
    m_choice = index;
    refresh();
}

// Identifiers cannot be bound, so the table and the order column are quoted into the text, while
// values travel in binds. The where text is inserted as given, and its placeholders must match
// binds in number and order. m_rows is assigned only after exec has returned, which is why a throw
// keeps the old rows.
void LabelWindow::open(const QString &where, const QVariantList &binds, const QString &order)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(Dialect::quote(m_profile.table));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + Dialect::quote(order);
    QSqlQuery q = Db::exec(database(), sql, binds);
    m_rows = ReportData::fromQuery(q);
}

// Runs no query: changes in the database show up only after the next open.
void LabelWindow::refresh()
{
    frPreview1->prepare(ReportEngine::loadTemplate(templateFile()), m_rows, m_profile.hooks);
}

void LabelWindow::SpeedButton1Click()
{
    TfrmFindTy *find = frmFindTy();
    if (!find)
        return;
    find->setDatabase(database());
    find->TableNames = m_profile.table;
    find->exec();
    if (!find->Accepted)
        return;
    // An empty condition becomes an empty where, which selects the whole table, but without the
    // ORDER BY that SpeedButton2Click adds.
    const CompiledCondition c = find->compiled();
    try {
        open(c.isEmpty() ? QString() : c.wrapped(), c.binds, QString());
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    refresh();
}

void LabelWindow::SpeedButton2Click()
{
    try {
        open(QString(), {}, m_profile.orderColumn);
    } catch (const DbError &e) {
        Messages::instance().error(e.message());
        return;
    }
    refresh();
}

void LabelWindow::SpeedButton3Click()
{
    // Lays the rows in memory out again with the chosen template just before printing; the table
    // is not read again.
    refresh();
    // A blank report prints nothing; without a printer the preview says so.
    frPreview1->print();
}

void LabelWindow::SpeedButton4Click()
{
    close();
}

void LabelWindow::TreeView1Click()
{
    if (!TreeView1)
        return;
    if (QTreeWidgetItem *item = TreeView1->currentItem())
        item->setExpanded(true);
    const ClassFilter f = selectedClassFilter(TreeView1, QStringLiteral("中图分类"), m_profile.showAllWord,
                                              Dialect::of(database()));
    switch (f.action) {
    case ClassFilter::Action::None:
        return;
    // Goes through the button's slot, so the rows come in the profile's order; the class filter
    // below passes no order.
    case ClassFilter::Action::ShowAll:
        SpeedButton2Click();
        return;
    case ClassFilter::Action::Filter:
        try {
            open(f.where, f.binds, QString());
        } catch (const DbError &) {
            // The class filter leaves the preview as it was on any failure.
            return;
        }
        refresh();
        return;
    }
}

} // namespace reports
