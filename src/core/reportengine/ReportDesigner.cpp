/*
 * Runs the template editor's window: it turns a template into band and view items on a graphics
 * scene, lets them be added, selected, removed and filled with fields, and turns them back into a
 * template to save. While the dialog is open the views live in the scene items alone, with
 * m_bands, m_page and m_name holding the rest, and currentTemplate() gathers it all. The
 * constructor must build the widgets before it loads the template into them. Code that sets
 * widgets from data raises m_updating so that their change signals are not taken for edits. Edits
 * end in setModified(), which save() clears and the closing question checks.
 */
#include "core/reportengine/ReportDesigner.h"

#include "core/Messages.h"
#include "core/reportengine/DesignerItems.h"
#include "core/reportengine/TemplateStore.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBandGap = 24; // scene units between bands (room for the caption)

// The stem of a generated view name; freeName() adds the number. The return after the switch
// covers a value outside the listed kinds.
QString namePrefix(ReportView::Kind kind)
{
    switch (kind) {
    case ReportView::Kind::Text:
        return QStringLiteral("Memo");
    case ReportView::Kind::Picture:
        return QStringLiteral("Picture");
    case ReportView::Kind::Barcode:
        return QStringLiteral("Barcode");
    case ReportView::Kind::Line:
        return QStringLiteral("Line");
    case ReportView::Kind::Frame:
        return QStringLiteral("Frame");
    case ReportView::Kind::Chart:
        return QStringLiteral("Chart");
    }
    return QStringLiteral("View");
}

} // namespace

ReportDesigner::ReportDesigner(const QString &templateFile, const ReportTemplate &tpl,
                               const QStringList &fieldNames, QWidget *parent)
    : QDialog(parent), m_file(TemplateStore::canonicalName(templateFile))
{
    setObjectName(QStringLiteral("frDesigner1"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(m_file));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    // Creates the widgets that loadTemplate() fills in, so the order of these two calls matters.
    buildUi(fieldNames);
    loadTemplate(tpl);
    resize(1200, 800);
}

// The scene is a child of the dialog, so the base class destructor deletes it, when this class's
// own members are already gone. A selection signal arriving then would run showSelection() on
// them.
ReportDesigner::~ReportDesigner()
{
    // The scene goes after the panel; its last selection change must not reach it.
    m_scene->disconnect(this);
}

// Builds toolbar, field list, canvas, property panel and status line in that order. The panel
// reads the field list, so the list has to be filled before buildProperties() runs.
void ReportDesigner::buildUi(const QStringList &fieldNames)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    root->addWidget(tools);
    auto action = [&](const QString &name, const QString &caption) {
        QAction *a = tools->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    connect(action(QStringLiteral("actSave"), QStringLiteral("保存")), &QAction::triggered, this,
            &ReportDesigner::save);
    tools->addSeparator();
    const QList<QPair<ReportView::Kind, QString>> adds = {
        { ReportView::Kind::Text, QStringLiteral("actAddText") },
        { ReportView::Kind::Barcode, QStringLiteral("actAddBarcode") },
        { ReportView::Kind::Picture, QStringLiteral("actAddPicture") },
        { ReportView::Kind::Line, QStringLiteral("actAddLine") },
        { ReportView::Kind::Frame, QStringLiteral("actAddFrame") },
        { ReportView::Kind::Chart, QStringLiteral("actAddChart") },
    };
    for (const auto &[kind, name] : adds) {
        // C++17 does not let a lambda capture a structured binding, so the kind is copied into an
        // ordinary variable first.
        const ReportView::Kind k = kind;
        connect(action(name, QStringLiteral("加%1").arg(designKindCaption(k))), &QAction::triggered, this,
                [this, k] { addView(k); });
    }
    QAction *del = action(QStringLiteral("actDelete"), QStringLiteral("删除"));
    del->setShortcut(QKeySequence::Delete);
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QAction::triggered, this, &ReportDesigner::deleteSelected);
    tools->addSeparator();
    auto *bandsButton = new QToolButton(tools);
    bandsButton->setObjectName(QStringLiteral("BandsButton"));
    bandsButton->setText(QStringLiteral("栏目"));
    bandsButton->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bandsButton);
    for (ReportBand::Kind kind : ReportNames::allBandKinds()) {
        QAction *a = bandMenu->addAction(ReportNames::bandCaption(kind));
        a->setObjectName(QStringLiteral("actBand_%1").arg(ReportNames::bandKind(kind)));
        a->setCheckable(true);
        // loadTemplate() and setBandPresent() also check these actions to mirror the bands, and
        // the flag tells that apart from a click by the operator.
        connect(a, &QAction::toggled, this, [this, kind](bool on) {
            if (!m_updating)
                setBandPresent(kind, on);
        });
        m_bandActions.insert(kind, a);
    }
    bandsButton->setMenu(bandMenu);
    tools->addWidget(bandsButton);
    tools->addSeparator();
    m_zoom = new QComboBox(tools);
    m_zoom->setObjectName(QStringLiteral("comboZoom"));
    for (int pct : { 50, 100, 150, 200, 300, 400 })
        m_zoom->addItem(QStringLiteral("%1%").arg(pct), pct);
    // Connected after the items are added: the first addItem() moves the index from -1 to 0 and
    // would call this while m_view is still null. The index rests at 50% until loadTemplate()
    // picks 100% or 200%, a change that applies the first transform.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] {
        // The item data holds the percentage, so 150 gives a scale of 1.5.
        const double f = m_zoom->currentData().toInt() / 100.0;
        m_view->setTransform(QTransform::fromScale(f, f));
    });
    tools->addWidget(m_zoom);
    tools->addSeparator();
    connect(action(QStringLiteral("actClose"), QStringLiteral("关闭")), &QAction::triggered, this,
            &QDialog::close);

    auto *split = new QSplitter(this);
    root->addWidget(split, 1);

    auto *left = new QWidget(split);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->addWidget(new QLabel(QStringLiteral("数据字段（双击插入）："), left));
    m_fields = new QListWidget(left);
    m_fields->setObjectName(QStringLiteral("FieldList"));
    m_fields->addItems(fieldNames);
    leftLayout->addWidget(m_fields, 1);
    leftLayout->addWidget(new QLabel(
        QStringLiteral("变量：[#date] 日期，[#time] 时间，[#page] 页码，\n[#pages] 总页数，[#row] 序号"),
        left));
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { insertField(item->text()); });
    split->addWidget(left);

    // Parented to the dialog, since QGraphicsView does not take ownership of its scene.
    m_scene = new DesignScene(this);
    m_view = new QGraphicsView(m_scene, split);
    m_view->setObjectName(QStringLiteral("Canvas"));
    m_view->setBackgroundBrush(QColor(200, 200, 200));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setRenderHint(QPainter::Antialiasing);
    split->addWidget(m_view);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &ReportDesigner::showSelection);
    // A view changed on the canvas itself: mark the template as edited and refresh the numbers in
    // the panel.
    connect(m_scene, &DesignScene::viewChanged, this, [this](DesignViewItem *) {
        setModified();
        showSelection();
    });

    auto *panelScroll = new QScrollArea(split);
    panelScroll->setWidgetResizable(true);
    auto *panel = new QWidget(panelScroll);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(buildProperties());
    panelLayout->addWidget(buildPagePanel());
    panelLayout->addStretch();
    panelScroll->setWidget(panel);
    split->addWidget(panelScroll);
    // Index 1 is the canvas, which takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    split->setSizes({ 180, 700, 320 });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    root->addWidget(m_status);
}

// Replaces the canvas and the page boxes with the given template. It runs under m_updating, so
// loading leaves the modified flag alone.
void ReportDesigner::loadTemplate(const ReportTemplate &tpl)
{
    m_updating = true;
    m_scene->clear();
    // clear() has deleted the band items, so the pointers to them have to go as well.
    m_bands.clear();
    m_page = tpl.page;
    m_name = tpl.name;
    for (const ReportBand &b : tpl.bands) {
        auto *item = new DesignBandItem(b.kind, b.height, bandWidth());
        m_scene->addItem(item);
        m_bands.insert(b.kind, item);
        // No pointer to the view item is kept here; it is reached later through the band's
        // viewItems().
        for (const ReportView &v : b.views)
            new DesignViewItem(v, item);
    }
    // Goes over the actions rather than the bands, so that a band the template lacks gets
    // unchecked too.
    for (auto it = m_bandActions.cbegin(); it != m_bandActions.cend(); ++it)
        it.value()->setChecked(m_bands.contains(it.key()));
    m_pageWidth->setValue(m_page.width);
    m_pageHeight->setValue(m_page.height);
    m_left->setValue(m_page.left);
    m_top->setValue(m_page.top);
    m_right->setValue(m_page.right);
    m_bottom->setValue(m_page.bottom);
    m_columns->setValue(m_page.columns);
    m_rows->setValue(m_page.rows);
    m_columnGap->setValue(m_page.columnGap);
    m_rowGap->setValue(m_page.rowGap);
    // Labels are small: show them larger than a full-width list band.
    m_zoom->setCurrentIndex(m_zoom->findData(m_page.isLabelSheet() ? 200 : 100));
    m_updating = false;
    // Needs m_page and m_bands in place, as it takes the band width from one and the positions
    // from the other.
    relayoutBands();
    showSelection();
}

// Width in mm of a band on the canvas: one label on a label sheet, otherwise the space between the
// margins. The floor of 1 keeps bands visible when the margins use up the page; a computed -10
// becomes 1.
double ReportDesigner::bandWidth() const
{
    return std::max(1.0, m_page.isLabelSheet() ? m_page.labelWidth() : m_page.printableWidth());
}

// Stacks the bands top to bottom in the order of allBandKinds(), whatever order they were added
// in, and gives them the current page width. Call it after a change to the page, a band's height
// or the set of bands.
void ReportDesigner::relayoutBands()
{
    double y = kBandGap;
    for (ReportBand::Kind kind : ReportNames::allBandKinds()) {
        DesignBandItem *b = m_bands.value(kind);
        if (!b)
            continue;
        b->setPos(kBandGap, y);
        b->setSizeMm(bandWidth(), b->heightMm());
        // With a gap of 24, a first band 100 units high sits at y = 24 and the next one at 24 +
        // 100 + 24 = 148.
        y += b->rect().height() + kBandGap;
    }
    // The scene covers all items plus a margin, and at least 200 by 200 units from the origin, so
    // an empty canvas still has an area.
    m_scene->setSceneRect(m_scene->itemsBoundingRect().adjusted(-kBandGap, -kBandGap, kBandGap, kBandGap)
                          | QRectF(0, 0, 200, 200));
}

// Reads the template back from the canvas, building a new one on each call. Bands come out in the
// order of allBandKinds(), and kinds with no band are left out.
ReportTemplate ReportDesigner::currentTemplate() const
{
    ReportTemplate t;
    t.name = m_name;
    t.page = m_page;
    for (ReportBand::Kind kind : ReportNames::allBandKinds()) {
        DesignBandItem *b = m_bands.value(kind);
        if (!b)
            continue;
        ReportBand &band = t.addBand(kind, b->heightMm());
        for (DesignViewItem *v : b->viewItems())
            band.views << v->view();
    }
    return t;
}

// The one view that the panel, deletion and field insertion work on, or null. With several views
// selected it is the first the scene lists, and Qt promises no order there.
DesignViewItem *ReportDesigner::selectedView() const
{
    for (QGraphicsItem *i : m_scene->selectedItems())
        if (auto *v = qgraphicsitem_cast<DesignViewItem *>(i))
            return v;
    return nullptr;
}

DesignBandItem *ReportDesigner::bandItem(ReportBand::Kind kind) const
{
    return m_bands.value(kind);
}

// The old selection is cleared even if the band does not exist, which then leaves nothing
// selected.
void ReportDesigner::selectBand(ReportBand::Kind kind)
{
    m_scene->clearSelection();
    if (DesignBandItem *b = m_bands.value(kind))
        b->setSelected(true);
}

// Selects the first view with exactly this name and scrolls to it. If there is none, the selection
// stays as it was and the result is false.
bool ReportDesigner::selectView(const QString &name)
{
    for (DesignBandItem *b : std::as_const(m_bands))
        for (DesignViewItem *v : b->viewItems())
            if (v->view().name == name) {
                m_scene->clearSelection();
                v->setSelected(true);
                m_view->ensureVisible(v);
                return true;
            }
    return false;
}

// Counts up from 1 to the first unused number, so gaps are filled: with Memo1 and Memo3 present
// the next text view is Memo2.
QString ReportDesigner::freeName(ReportView::Kind kind) const
{
    const QStringList used = currentTemplate().viewNames();
    const QString prefix = namePrefix(kind);
    for (int n = 1;; ++n)
        if (!used.contains(prefix + QString::number(n)))
            return prefix + QString::number(n);
}

DesignViewItem *ReportDesigner::addView(ReportView::Kind kind)
{
    DesignBandItem *band = nullptr;
    // A selected view stands for its band. If items from several bands are selected, the last one
    // listed decides.
    for (QGraphicsItem *i : m_scene->selectedItems()) {
        if (auto *b = qgraphicsitem_cast<DesignBandItem *>(i))
            band = b;
        else if (auto *v = qgraphicsitem_cast<DesignViewItem *>(i))
            band = v->band();
    }
    // Without a selection the data band is used, then the first band in the map, and on an empty
    // canvas a data band is created, so band is set from here on.
    if (!band)
        band = m_bands.value(ReportBand::Kind::MasterData);
    if (!band && !m_bands.isEmpty())
        band = m_bands.first();
    if (!band) {
        setBandPresent(ReportBand::Kind::MasterData, true);
        band = m_bands.value(ReportBand::Kind::MasterData);
    }
    ReportView v;
    v.kind = kind;
    v.name = freeName(kind);
    switch (kind) {
    case ReportView::Kind::Text:
        v.rect = QRectF(2, 2, 40, 6);
        v.text = QStringLiteral("文本");
        break;
    case ReportView::Kind::Barcode:
        v.rect = QRectF(2, 2, 50, 18);
        // Starts with the first query field, such as [code], or empty when there are no fields.
        v.text = m_fields->count() > 0 ? QStringLiteral("[%1]").arg(m_fields->item(0)->text()) : QString();
        break;
    case ReportView::Kind::Picture:
        v.rect = QRectF(2, 2, 25, 30);
        break;
    case ReportView::Kind::Line:
        // A line's rectangle holds its horizontal and vertical extent, so a height of 0 makes it
        // horizontal.
        v.rect = QRectF(2, 2, 40, 0);
        break;
    case ReportView::Kind::Frame:
        v.rect = QRectF(2, 2, 40, 20);
        break;
    case ReportView::Kind::Chart:
        v.rect = QRectF(2, 2, 120, 80);
        break;
    }
    auto *item = new DesignViewItem(v, band);
    m_scene->clearSelection();
    // The selection signal refreshes the panel, so showSelection() is not called here.
    item->setSelected(true);
    setModified();
    return item;
}

// Removes one view and ignores selected bands, which go through setBandPresent().
void ReportDesigner::deleteSelected()
{
    DesignViewItem *v = selectedView();
    if (!v)
        return;
    // Deleting a graphics item also takes it out of its scene.
    delete v;
    setModified();
    showSelection();
}

// Adds or removes one band and brings the menu, the layout and the panel into line. Asking for the
// state that already holds does nothing and does not mark the template as modified.
void ReportDesigner::setBandPresent(ReportBand::Kind kind, bool present)
{
    if (present == m_bands.contains(kind))
        return;
    if (present) {
        // Starting heights in mm.
        const double height = kind == ReportBand::Kind::MasterData ? 20 : 12;
        auto *b = new DesignBandItem(kind, height, bandWidth());
        m_scene->addItem(b);
        m_bands.insert(kind, b);
    } else {
        // take() drops the map entry before the item is deleted, so m_bands holds no stale pointer
        // while the deletion runs.
        delete m_bands.take(kind);
    }
    // The call may come from code rather than the menu, so the check mark is set here; the flag
    // stops its toggled signal from calling back.
    m_updating = true;
    if (QAction *a = m_bandActions.value(kind))
        a->setChecked(present);
    m_updating = false;
    relayoutBands();
    setModified();
    showSelection();
}

// Puts a field where the selected view can use it: text gets [field] appended, a barcode has its
// data replaced, and a picture stores the bare field name. Other kinds are left alone and the
// template is not marked as modified.
void ReportDesigner::insertField(const QString &field)
{
    const QString placeholder = QStringLiteral("[%1]").arg(field);
    DesignViewItem *item = selectedView();
    if (!item) {
        // With nothing selected a text view is added, and its sample text is replaced by the
        // placeholder.
        item = addView(ReportView::Kind::Text);
        ReportView v = item->view();
        v.text = placeholder;
        item->setView(v);
    } else {
        ReportView v = item->view();
        if (v.kind == ReportView::Kind::Text)
            v.text += placeholder;
        else if (v.kind == ReportView::Kind::Barcode)
            v.text = placeholder;
        else if (v.kind == ReportView::Kind::Picture)
            v.field = field;
        else
            return;
        item->setView(v);
    }
    setModified();
    showSelection();
}

void ReportDesigner::setModified()
{
    if (m_updating)
        return;
    m_modified = true;
    m_status->setText(QStringLiteral("已修改"));
}

// Checks the layout, asks before overwriting a file that is not one of our templates, then writes.
// A refusal or an error returns false and leaves the modified flag set, which keeps the dialog
// open when confirmClose() called it.
bool ReportDesigner::save()
{
    const ReportTemplate tpl = currentTemplate();
    // Sizes in mm. The page boxes accept any combination of margins and columns, so a layout
    // without room is turned away here.
    if (tpl.page.printableWidth() < 5 || tpl.page.printableHeight() < 5 || tpl.page.labelWidth() < 1) {
        Messages::instance().warning(QStringLiteral("页边距或标签列数过大，页面放不下！"));
        return false;
    }
    if (TemplateStore::isForeignFile(m_file)
        && !Messages::instance().confirm(
            QStringLiteral("“%1”不是本系统的报表模板，是否用新模板覆盖它？").arg(m_file),
            QStringLiteral("确认"), Messages::Icon::Warning))
        return false;
    QString error;
    if (!TemplateStore::save(m_file, tpl, &error)) {
        Messages::instance().warning(QStringLiteral("报表模板保存失败：%1！").arg(error));
        return false;
    }
    m_modified = false;
    // Stays set for the rest of the session, even if later edits are not saved.
    m_saved = true;
    m_status->setText(QStringLiteral("已保存到 %1").arg(m_file));
    return true;
}

// True when the dialog may close: nothing changed, the changes were saved, or the operator gave
// them up. A failed save and any answer other than yes or no keep it open.
bool ReportDesigner::confirmClose()
{
    if (!m_modified)
        return true;
    switch (Messages::instance().ask(QStringLiteral("报表模板已修改，是否保存？"), QStringLiteral("提示"),
                                     Messages::Icon::Question)) {
    case Messages::Answer::Yes:
        return save();
    case Messages::Answer::No:
        return true;
    default:
        return false;
    }
}

// QDialog sends both Esc and a window close through reject(), so the question is asked on each of
// these ways out. If the dialog stays visible, QDialog ignores the close event.
void ReportDesigner::reject()
{
    if (confirmClose())
        QDialog::reject();
}
