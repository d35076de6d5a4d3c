/*
 * Fills a two-column list with the titles and widths of the caller's grid columns, lets the
 * operator tick them and edit their widths, and writes the result back on confirmation. Row i of
 * the list stands for column i of the grid, so FormShow must have filled the list from the same
 * grid before SpeedButton1Click reads it. The grid is untouched until that button's checks have
 * passed.
 */
#include "core/grid/Tfmselectitem.h"

#include "core/Messages.h"
#include "core/WindowRegistry.h"
#include "core/grid/DBGridEh.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

Tfmselectitem::Tfmselectitem(QWidget *parent) : FormShowHook(parent)
{
    setObjectName(QStringLiteral("fmselectitem"));
    setWindowTitle(QStringLiteral("选择输出列"));
    resize(360, 460);
    LV = new QTreeWidget(this);
    LV->setObjectName(QStringLiteral("LV"));
    LV->setHeaderLabels({ QStringLiteral("选择输出列"), QStringLiteral("列宽度") });
    LV->setRootIsDecorated(false);
    LV->setToolTip(QStringLiteral("双击修改列宽度"));
    LV->header()->resizeSection(0, 220);
    SpeedButton1 = new QPushButton(QStringLiteral("确定"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("取消"), this);
    SpeedButton3 = new QPushButton(QStringLiteral("全选"), this);
    SpeedButton4 = new QPushButton(QStringLiteral("全不选"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton4->setObjectName(QStringLiteral("SpeedButton4"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(SpeedButton3);
    buttons->addWidget(SpeedButton4);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LV);
    layout->addLayout(buttons);
    connect(LV, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { LVDblClick(item); });
    connect(SpeedButton1, &QPushButton::clicked, this, &Tfmselectitem::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tfmselectitem::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tfmselectitem::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &Tfmselectitem::SpeedButton4Click);
}

void Tfmselectitem::FormShow()
{
    // Accepted and the rows may be left from an earlier showing; both are reset before the grid is
    // looked at, so without a grid the list stays empty.
    Accepted = false;
    LV->clear();
    if (!GridColumns) {
        Messages::instance().show(QStringLiteral("列表出错可能是没有项目！"),
                                  QStringLiteral("图书馆管理系统"), Messages::Icon::Information);
        return;
    }
    for (const GridColumn &c : GridColumns->columns()) {
        auto *item = new QTreeWidgetItem(LV, { c.title, QString::number(c.width) });
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, c.visible ? Qt::Checked : Qt::Unchecked);
    }
}

void Tfmselectitem::LVDblClick(QTreeWidgetItem *item)
{
    if (!item)
        return;
    QString width = item->text(1);
    // The text is stored as typed, since SpeedButton1Click does the checking. A cancelled or empty
    // input keeps the old width.
    if (Messages::instance().inputText(QStringLiteral("修改宽度"), QStringLiteral("输入列宽度：     "),
                                       &width)
        && !width.isEmpty())
        item->setText(1, width);
}

void Tfmselectitem::SpeedButton1Click()
{
    if (!GridColumns)
        return;
    ::GridColumns columns = GridColumns->columns();
    // Rows and columns are matched by position alone, so a different count means the list no
    // longer fits the grid; nothing is changed and the window stays open.
    if (columns.size() != LV->topLevelItemCount())
        return;
    // Every width is checked before anything changes.
    QVector<int> widths(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
        const QTreeWidgetItem *item = LV->topLevelItem(i);
        // The width of an unticked column is not used below, so a bad one there does not block the
        // rest.
        if (item->checkState(0) != Qt::Checked)
            continue;
        bool ok = false;
        // " 80 " gives 80 and 0 passes; "8.5", "abc" and "-1" are refused, and the window stays
        // open for a correction.
        widths[i] = item->text(1).trimmed().toInt(&ok);
        if (!ok || widths[i] < 0) {
            Messages::instance().error(
                QStringLiteral("列【%1】的宽度“%2”不是有效的整数！").arg(item->text(0), item->text(1)));
            return;
        }
    }
    for (int i = 0; i < columns.size(); ++i) {
        const bool shown = LV->topLevelItem(i)->checkState(0) == Qt::Checked;
        columns[i].visible = shown;
        // A column being hidden keeps the width it had in the grid; what was typed for it is
        // dropped.
        if (shown)
            columns[i].width = widths.at(i);
    }
    // The edits were made on a local list, so the grid gets them in one call.
    GridColumns->applyColumns(columns);
    Accepted = true;
    accept();
}

void Tfmselectitem::SpeedButton2Click()
{
    Accepted = false;
    reject();
}

void Tfmselectitem::SpeedButton3Click()
{
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        LV->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void Tfmselectitem::SpeedButton4Click()
{
    for (int i = 0; i < LV->topLevelItemCount(); ++i)
        LV->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

Tfmselectitem *fmselectitem()
{
    WindowRegistry &r = WindowRegistry::instance();
    // The window is registered on the first call only; later calls go straight to the lookup by
    // name.
    if (!r.hasWindow(QStringLiteral("fmselectitem")))
        r.addWindow(
            QStringLiteral("fmselectitem"), [] { return new Tfmselectitem; }, true);
    return r.get<Tfmselectitem>(QStringLiteral("fmselectitem"));
}
