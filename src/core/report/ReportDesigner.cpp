/*
 * Lets an operator edit a report template as graphics items and write it back to a template file.
 * loadTemplate turns the bands and their views into scene items; from then on the items hold that
 * data, m_page holds the page settings, and currentTemplate puts both together again. A selection
 * fills the property panel through showSelection, and edits there go back through applyProperties,
 * applyBandHeight and applyPage. While code fills the widgets m_updating is set, so their change
 * signals don't write back. Edits set m_modified, which decides whether closing asks first.
 */
#include "core/report/ReportDesigner.h"

#include "core/Messages.h"
#include "core/report/DesignerItems.h"
#include "core/report/TemplateStore.h"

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

// The number of decimals matters beyond the display: applyProperties uses it to tell a rounded
// value from an edited one.
QDoubleSpinBox *mmSpin(QWidget *parent, const QString &name, double lo, double hi)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    s->setRange(lo, hi);
    s->setDecimals(2);
    s->setSingleStep(0.5);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

// Used for the add buttons as well as the type line of the panel. A value that no case handles
// gives an empty string.
QString kindCaption(ReportView::Kind kind)
{
    switch (kind) {
    case ReportView::Kind::Text:
        return QStringLiteral("文本");
    case ReportView::Kind::Picture:
        return QStringLiteral("图片");
    case ReportView::Kind::Barcode:
        return QStringLiteral("条码");
    case ReportView::Kind::Line:
        return QStringLiteral("直线");
    case ReportView::Kind::Frame:
        return QStringLiteral("方框");
    case ReportView::Kind::Chart:
        return QStringLiteral("图表");
    }
    return QString();
}

// Stem of a new view's name, to which freeName adds a number, as in Memo1 or Barcode2.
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

// The file name is brought to its canonical form once, and the title, the foreign-file check and
// the save all use that form. buildUi has to run before loadTemplate, which fills the widgets and
// the scene created there.
ReportDesigner::ReportDesigner(const QString &templateFile, const ReportTemplate &tpl,
                               const QStringList &fieldNames, QWidget *parent)
    : QDialog(parent), m_file(TemplateStore::canonicalName(templateFile))
{
    setObjectName(QStringLiteral("frDesigner1"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(m_file));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    buildUi(fieldNames);
    loadTemplate(tpl);
    resize(1200, 800);
}

ReportDesigner::~ReportDesigner()
{
    // The scene goes after the panel; its last selection change must not reach it.
    m_scene->disconnect(this);
}

// The order of the parts matters: buildProperties copies the field names out of m_fields, so the
// field list has to be filled before the panel is built.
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
        // Before C++20 a lambda can't capture a structured binding, so the kind is copied to a
        // plain variable. Each button's lambda then holds its own copy.
        const ReportView::Kind k = kind;
        connect(action(name, QStringLiteral("加%1").arg(kindCaption(k))), &QAction::triggered, this,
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
        // toggled also fires when loadTemplate or setBandPresent sets the check mark. The
        // m_updating test makes sure that only an operator's click adds or removes a band here.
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
    // The item data is a percentage, so 150 gives a scale of 1.5; setTransform replaces the
    // previous scale instead of multiplying it. The connection comes after the entries are added,
    // because the first addItem already changes the current index and m_view doesn't exist yet at
    // that point.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this] {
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

    m_scene = new DesignScene(this);
    m_view = new QGraphicsView(m_scene, split);
    m_view->setObjectName(QStringLiteral("Canvas"));
    m_view->setBackgroundBrush(QColor(200, 200, 200));
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setRenderHint(QPainter::Antialiasing);
    split->addWidget(m_view);
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &ReportDesigner::showSelection);
    // A change reported by the scene doesn't alter the selection, so the panel is refilled here to
    // show the item's new values.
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
    // Only the canvas, at index 1, gets a stretch factor, so it takes the extra width when the
    // dialog grows.
    split->setStretchFactor(1, 1);
    split->setSizes({ 180, 700, 320 });

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    root->addWidget(m_status);
}

// Creates the rows for all kinds of view at once; showSelection later hides those that the
// selected kind doesn't use. The view widgets are connected at the end, so adding entries and
// setting ranges doesn't call applyProperties.
QWidget *ReportDesigner::buildProperties()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    m_bandBox = new QGroupBox(QStringLiteral("栏"), box);
    auto *bandForm = new QFormLayout(m_bandBox);
    m_bandHeight = mmSpin(m_bandBox, QStringLiteral("spinBandHeight"), 0, 2000);
    bandForm->addRow(QStringLiteral("高度："), m_bandHeight);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyBandHeight);
    layout->addWidget(m_bandBox);

    m_viewBox = new QGroupBox(QStringLiteral("对象"), box);
    auto *form = new QFormLayout(m_viewBox);
    m_form = form;
    // Rows added through this helper keep their label in m_rowLabels, so that showSelection can
    // reword it for a kind, such as the width label for a line.
    auto row = [&](const QString &label, QWidget *w) {
        auto *l = new QLabel(label, m_viewBox);
        form->addRow(l, w);
        m_rowLabels.insert(w, l);
    };
    m_kindLabel = new QLabel(m_viewBox);
    m_kindLabel->setObjectName(QStringLiteral("KindLabel"));
    form->addRow(QStringLiteral("类型："), m_kindLabel);
    m_nameEdit = new QLineEdit(m_viewBox);
    m_nameEdit->setObjectName(QStringLiteral("editName"));
    row(QStringLiteral("名称："), m_nameEdit);
    m_text = new QLineEdit(m_viewBox);
    m_text->setObjectName(QStringLiteral("editText"));
    row(QStringLiteral("内容："), m_text);
    m_symbology = new QComboBox(m_viewBox);
    m_symbology->setObjectName(QStringLiteral("comboSymbology"));
    // The enum value is stored as item data and read back from there, so the entries can be
    // reordered without changing what a template means.
    m_symbology->addItem(QStringLiteral("Code 39"), int(ReportView::Symbology::Code39));
    m_symbology->addItem(QStringLiteral("Code 128"), int(ReportView::Symbology::Code128));
    m_symbology->addItem(QStringLiteral("EAN-13"), int(ReportView::Symbology::Ean13));
    row(QStringLiteral("条码类型："), m_symbology);
    m_showText = new QCheckBox(QStringLiteral("显示条码文字"), m_viewBox);
    m_showText->setObjectName(QStringLiteral("checkShowText"));
    row(QString(), m_showText);
    m_field = new QComboBox(m_viewBox);
    m_field->setObjectName(QStringLiteral("comboField"));
    // Free typing and the empty first entry allow a field that isn't in the list, or none.
    m_field->setEditable(true);
    m_field->addItem(QString());
    for (int i = 0; i < m_fields->count(); ++i)
        m_field->addItem(m_fields->item(i)->text());
    row(QStringLiteral("图片字段："), m_field);
    m_fileEdit = new QLineEdit(m_viewBox);
    m_fileEdit->setObjectName(QStringLiteral("editFile"));
    m_fileEdit->setPlaceholderText(QStringLiteral("程序文件夹下的图片，如 photo/logo.png"));
    row(QStringLiteral("图片文件："), m_fileEdit);
    m_keepAspect = new QCheckBox(QStringLiteral("保持比例"), m_viewBox);
    m_keepAspect->setObjectName(QStringLiteral("checkKeepAspect"));
    row(QString(), m_keepAspect);
    m_fontFamily = new QFontComboBox(m_viewBox);
    m_fontFamily->setObjectName(QStringLiteral("comboFontFamily"));
    row(QStringLiteral("字体："), m_fontFamily);
    m_fontSize = new QDoubleSpinBox(m_viewBox);
    m_fontSize->setObjectName(QStringLiteral("spinFontSize"));
    m_fontSize->setRange(1, 500);
    m_fontSize->setDecimals(1);
    row(QStringLiteral("字号："), m_fontSize);
    // The three style boxes share one row, and the form knows that row by this container.
    // showSelection therefore hides it through the parent of m_bold.
    auto *styles = new QWidget(m_viewBox);
    auto *styleLayout = new QHBoxLayout(styles);
    styleLayout->setContentsMargins(0, 0, 0, 0);
    m_bold = new QCheckBox(QStringLiteral("粗体"), styles);
    m_bold->setObjectName(QStringLiteral("checkBold"));
    m_italic = new QCheckBox(QStringLiteral("斜体"), styles);
    m_italic->setObjectName(QStringLiteral("checkItalic"));
    m_underline = new QCheckBox(QStringLiteral("下划线"), styles);
    m_underline->setObjectName(QStringLiteral("checkUnderline"));
    styleLayout->addWidget(m_bold);
    styleLayout->addWidget(m_italic);
    styleLayout->addWidget(m_underline);
    row(QString(), styles);
    m_align = new QComboBox(m_viewBox);
    m_align->setObjectName(QStringLiteral("comboAlign"));
    m_align->addItem(QStringLiteral("左对齐"), int(Qt::AlignLeft));
    m_align->addItem(QStringLiteral("居中"), int(Qt::AlignHCenter));
    m_align->addItem(QStringLiteral("右对齐"), int(Qt::AlignRight));
    m_align->addItem(QStringLiteral("两端对齐"), int(Qt::AlignJustify));
    row(QStringLiteral("水平："), m_align);
    m_valign = new QComboBox(m_viewBox);
    m_valign->setObjectName(QStringLiteral("comboVAlign"));
    m_valign->addItem(QStringLiteral("顶端"), int(Qt::AlignTop));
    m_valign->addItem(QStringLiteral("居中"), int(Qt::AlignVCenter));
    m_valign->addItem(QStringLiteral("底端"), int(Qt::AlignBottom));
    row(QStringLiteral("垂直："), m_valign);
    m_wrap = new QCheckBox(QStringLiteral("自动换行"), m_viewBox);
    m_wrap->setObjectName(QStringLiteral("checkWrap"));
    row(QString(), m_wrap);
    m_border = new QCheckBox(QStringLiteral("边框"), m_viewBox);
    m_border->setObjectName(QStringLiteral("checkBorder"));
    row(QString(), m_border);
    m_lineWidth = mmSpin(m_viewBox, QStringLiteral("spinLineWidth"), 0, 20);
    m_lineWidth->setDecimals(2);
    m_lineWidth->setSingleStep(0.1);
    row(QStringLiteral("线宽："), m_lineWidth);
    m_decimals = new QSpinBox(m_viewBox);
    m_decimals->setObjectName(QStringLiteral("spinDecimals"));
    // A spin box shows its special text at the minimum, so -1 appears as 原样, while 0 to 10 are
    // real numbers of decimals.
    m_decimals->setRange(-1, 10);
    m_decimals->setSpecialValueText(QStringLiteral("原样"));
    row(QStringLiteral("小数位："), m_decimals);
    m_x = mmSpin(m_viewBox, QStringLiteral("spinX"), -2000, 2000);
    row(QStringLiteral("左："), m_x);
    m_y = mmSpin(m_viewBox, QStringLiteral("spinY"), -2000, 2000);
    row(QStringLiteral("上："), m_y);
    // Negative sizes have to be possible here because a line may run to the left or upwards from
    // its start.
    m_w = mmSpin(m_viewBox, QStringLiteral("spinWidth"), -2000, 2000);
    row(QStringLiteral("宽："), m_w);
    m_h = mmSpin(m_viewBox, QStringLiteral("spinHeight"), -2000, 2000);
    row(QStringLiteral("高："), m_h);
    layout->addWidget(m_viewBox);

    // textEdited fires for typing but not for setText. The signals connected below also fire when
    // code sets a value, so they depend on the m_updating test in applyProperties.
    for (QLineEdit *e : { m_nameEdit, m_text, m_fileEdit })
        connect(e, &QLineEdit::textEdited, this, &ReportDesigner::applyProperties);
    connect(m_field, &QComboBox::currentTextChanged, this, &ReportDesigner::applyProperties);
    connect(m_fontFamily, &QFontComboBox::currentFontChanged, this, &ReportDesigner::applyProperties);
    for (QComboBox *c : { m_symbology, m_align, m_valign })
        connect(c, &QComboBox::currentIndexChanged, this, &ReportDesigner::applyProperties);
    for (QCheckBox *c : { m_showText, m_keepAspect, m_bold, m_italic, m_underline, m_wrap, m_border })
        connect(c, &QCheckBox::toggled, this, &ReportDesigner::applyProperties);
    for (QDoubleSpinBox *s : { m_fontSize, m_lineWidth, m_x, m_y, m_w, m_h })
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyProperties);
    connect(m_decimals, &QSpinBox::valueChanged, this, &ReportDesigner::applyProperties);
    return box;
}

// The boxes are connected after their ranges are set, because setRange can itself change a value:
// a page width starts at 0 and is raised to 10.
QWidget *ReportDesigner::buildPagePanel()
{
    auto *box = new QGroupBox(QStringLiteral("页面"), this);
    auto *form = new QFormLayout(box);
    m_pageWidth = mmSpin(box, QStringLiteral("spinPageWidth"), 10, 2000);
    m_pageHeight = mmSpin(box, QStringLiteral("spinPageHeight"), 10, 2000);
    m_left = mmSpin(box, QStringLiteral("spinLeft"), 0, 500);
    m_top = mmSpin(box, QStringLiteral("spinTop"), 0, 500);
    m_right = mmSpin(box, QStringLiteral("spinRight"), 0, 500);
    m_bottom = mmSpin(box, QStringLiteral("spinBottom"), 0, 500);
    m_columns = new QSpinBox(box);
    m_columns->setObjectName(QStringLiteral("spinColumns"));
    m_columns->setRange(1, 50);
    m_rows = new QSpinBox(box);
    m_rows->setObjectName(QStringLiteral("spinRows"));
    // 0 is the minimum and so appears as 自动; the number of columns has no such setting and starts
    // at 1.
    m_rows->setRange(0, 200);
    m_rows->setSpecialValueText(QStringLiteral("自动"));
    m_columnGap = mmSpin(box, QStringLiteral("spinColumnGap"), 0, 500);
    m_rowGap = mmSpin(box, QStringLiteral("spinRowGap"), 0, 500);
    form->addRow(QStringLiteral("纸宽："), m_pageWidth);
    form->addRow(QStringLiteral("纸高："), m_pageHeight);
    form->addRow(QStringLiteral("左边距："), m_left);
    form->addRow(QStringLiteral("上边距："), m_top);
    form->addRow(QStringLiteral("右边距："), m_right);
    form->addRow(QStringLiteral("下边距："), m_bottom);
    form->addRow(QStringLiteral("标签列数："), m_columns);
    form->addRow(QStringLiteral("标签行数："), m_rows);
    form->addRow(QStringLiteral("列间距："), m_columnGap);
    form->addRow(QStringLiteral("行间距："), m_rowGap);
    // Any one change makes applyPage read all ten boxes, so loadTemplate may fill them only with
    // m_updating set. Otherwise setting the width would copy the height box, still at its minimum
    // of 10, into m_page before the real height was shown.
    for (QDoubleSpinBox *s :
         { m_pageWidth, m_pageHeight, m_left, m_top, m_right, m_bottom, m_columnGap, m_rowGap })
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyPage);
    for (QSpinBox *s : { m_columns, m_rows })
        connect(s, &QSpinBox::valueChanged, this, &ReportDesigner::applyPage);
    return box;
}

// Replaces the content of the scene and the panel with the given template. m_page has to be set
// before the first band is created, since bandWidth() reads it.
void ReportDesigner::loadTemplate(const ReportTemplate &tpl)
{
    m_updating = true;
    // clear() deletes the items, so the pointers in m_bands have to be dropped along with them.
    m_scene->clear();
    m_bands.clear();
    m_page = tpl.page;
    m_name = tpl.name;
    for (const ReportBand &b : tpl.bands) {
        auto *item = new DesignBandItem(b.kind, b.height, bandWidth());
        m_scene->addItem(item);
        m_bands.insert(b.kind, item);
        // No pointer to the view is kept here; currentTemplate and selectView find it again
        // through the viewItems() of its band.
        for (const ReportView &v : b.views)
            new DesignViewItem(v, item);
    }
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
    // The flag is lowered before the last two calls because showSelection sets and clears it
    // itself.
    m_updating = false;
    relayoutBands();
    showSelection();
}

// Width in millimetres shared by all bands: one label on a label sheet, otherwise the printable
// width. The floor of 1 keeps a band visible when the margins leave no room; save() tests the real
// values.
double ReportDesigner::bandWidth() const
{
    return std::max(1.0, m_page.isLabelSheet() ? m_page.labelWidth() : m_page.printableWidth());
}

// Stacks the bands in the order of allBandKinds(), whatever order they were added in. It has to
// run after any change to the set of bands, a band's height or the page settings.
void ReportDesigner::relayoutBands()
{
    double y = kBandGap;
    for (ReportBand::Kind kind : ReportNames::allBandKinds()) {
        DesignBandItem *b = m_bands.value(kind);
        if (!b)
            continue;
        b->setPos(kBandGap, y);
        b->setSizeMm(bandWidth(), b->heightMm());
        // The next band starts one gap below this one: a first band at 24 that is 100 units high
        // puts the next at 24 + 100 + 24 = 148.
        y += b->rect().height() + kBandGap;
    }
    // One gap is left free around the items. Joining the result with a 200 by 200 square keeps a
    // usable area when there are no bands.
    m_scene->setSceneRect(m_scene->itemsBoundingRect().adjusted(-kBandGap, -kBandGap, kBandGap, kBandGap)
                          | QRectF(0, 0, 200, 200));
}

// Builds a fresh template from the items as they stand, in the order of allBandKinds(). Band
// heights and views live only in the items, so save and freeName both start from here and see the
// latest edits.
ReportTemplate ReportDesigner::currentTemplate() const
{
    ReportTemplate t;
    t.name = m_name;
    t.page = m_page;
    for (ReportBand::Kind kind : ReportNames::allBandKinds()) {
        // value() gives nullptr for a kind that the report doesn't have, and such a kind is left
        // out of the template.
        DesignBandItem *b = m_bands.value(kind);
        if (!b)
            continue;
        ReportBand &band = t.addBand(kind, b->heightMm());
        for (DesignViewItem *v : b->viewItems())
            band.views << v->view();
    }
    return t;
}

// Gives nullptr when nothing or only a band is selected. selectedItems() has no particular order,
// so the result is definite only while a single view is selected.
DesignViewItem *ReportDesigner::selectedView() const
{
    for (QGraphicsItem *i : m_scene->selectedItems())
        if (auto *v = qgraphicsitem_cast<DesignViewItem *>(i))
            return v;
    return nullptr;
}

// Gives nullptr when the report has no band of this kind.
DesignBandItem *ReportDesigner::bandItem(ReportBand::Kind kind) const
{
    return m_bands.value(kind);
}

// A kind that isn't in the report leaves nothing selected. The panel needs no call from here, as
// the change of selection reaches showSelection by signal.
void ReportDesigner::selectBand(ReportBand::Kind kind)
{
    m_scene->clearSelection();
    if (DesignBandItem *b = m_bands.value(kind))
        b->setSelected(true);
}

// Names are compared exactly, and the first match ends the search.
bool ReportDesigner::selectView(const QString &name)
{
    for (DesignBandItem *b : std::as_const(m_bands))
        for (DesignViewItem *v : b->viewItems())
            if (v->view().name == name) {
                // The old selection is cleared only once a match is found, so an unknown name
                // leaves it as it was.
                m_scene->clearSelection();
                v->setSelected(true);
                m_view->ensureVisible(v);
                return true;
            }
    return false;
}

// Finds the lowest free number for the kind's prefix: with Memo1 and Memo3 in use it gives Memo2.
// The loop ends because the list of used names is finite.
QString ReportDesigner::freeName(ReportView::Kind kind) const
{
    const QStringList used = currentTemplate().viewNames();
    const QString prefix = namePrefix(kind);
    for (int n = 1;; ++n)
        if (!used.contains(prefix + QString::number(n)))
            return prefix + QString::number(n);
}

// The new view goes into the selected band or the band of a selected view, failing that into the
// master data band, and failing that into the first band there is. The result is the new item,
// already selected, which insertField uses to set its text.
DesignViewItem *ReportDesigner::addView(ReportView::Kind kind)
{
    DesignBandItem *band = nullptr;
    for (QGraphicsItem *i : m_scene->selectedItems()) {
        if (auto *b = qgraphicsitem_cast<DesignBandItem *>(i))
            band = b;
        else if (auto *v = qgraphicsitem_cast<DesignViewItem *>(i))
            band = v->band();
    }
    if (!band)
        band = m_bands.value(ReportBand::Kind::MasterData);
    if (!band && !m_bands.isEmpty())
        band = m_bands.first();
    if (!band) {
        // Going through setBandPresent also updates the menu's check mark and the layout.
        // Afterwards the map holds the band, so band isn't null when the view is created.
        setBandPresent(ReportBand::Kind::MasterData, true);
        band = m_bands.value(ReportBand::Kind::MasterData);
    }
    ReportView v;
    v.kind = kind;
    v.name = freeName(kind);
    switch (kind) {
    case ReportView::Kind::Text:
        // The rectangles are x, y, width and height in millimetres, the same units as in the
        // panel.
        v.rect = QRectF(2, 2, 40, 6);
        v.text = QStringLiteral("文本");
        break;
    case ReportView::Kind::Barcode:
        v.rect = QRectF(2, 2, 50, 18);
        // A barcode starts with the first data field in brackets, or with no data when the report
        // has no fields.
        v.text = m_fields->count() > 0 ? QStringLiteral("[%1]").arg(m_fields->item(0)->text()) : QString();
        break;
    case ReportView::Kind::Picture:
        v.rect = QRectF(2, 2, 25, 30);
        break;
    case ReportView::Kind::Line:
        // For a line, width and height are its run across and down, so 40 by 0 is a horizontal
        // line.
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
    // Clearing first makes the new view the only one selected, so the panel shows it and the next
    // edit applies to it.
    m_scene->clearSelection();
    item->setSelected(true);
    setModified();
    return item;
}

// Deletes a view only. With just a band selected nothing happens; bands are removed through the
// menu.
void ReportDesigner::deleteSelected()
{
    DesignViewItem *v = selectedView();
    if (!v)
        return;
    // The destructor of a graphics item takes it out of its scene, so no removeItem call is needed
    // before.
    delete v;
    setModified();
    showSelection();
}

// Adds or removes one band and brings the menu, layout and panel into line. If the band is already
// in the wanted state, nothing is changed or marked as modified, so an existing band is never
// replaced by an empty one.
void ReportDesigner::setBandPresent(ReportBand::Kind kind, bool present)
{
    if (present == m_bands.contains(kind))
        return;
    if (present) {
        const double height = kind == ReportBand::Kind::MasterData ? 20 : 12;
        auto *b = new DesignBandItem(kind, height, bandWidth());
        m_scene->addItem(b);
        m_bands.insert(kind, b);
    } else {
        // take() removes the map entry before the item is deleted, so a slot that runs during the
        // deletion can't find the dying band in m_bands.
        delete m_bands.take(kind);
    }
    // addView gets here without a click in the menu, so the check mark has to be set by code. The
    // flag keeps the toggled slot from calling back into this method.
    m_updating = true;
    if (QAction *a = m_bandActions.value(kind))
        a->setChecked(present);
    // The flag has to be down before setModified is called, because setModified does nothing while
    // it is set.
    m_updating = false;
    relayoutBands();
    setModified();
    showSelection();
}

// Ties a data field to the selected view in the way its kind needs. Text is extended, so [a]
// followed by field b becomes [a][b]; a barcode's data is replaced; a picture stores the bare name
// without brackets. Other kinds return early and leave the report unmodified. With no view
// selected, a new text view is created for the field.
void ReportDesigner::insertField(const QString &field)
{
    const QString placeholder = QStringLiteral("[%1]").arg(field);
    DesignViewItem *item = selectedView();
    if (!item) {
        item = addView(ReportView::Kind::Text);
        ReportView v = item->view();
        // The sample word that addView gives a new text view is replaced here, not extended.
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
    // The same view stays selected, so selectionChanged doesn't fire and the panel has to be
    // refilled explicitly.
    showSelection();
}

// Fills the panel from the selection and enables the parts that apply to it. It ends by clearing
// m_updating whatever its earlier state, so it mustn't be called inside another block that still
// needs the flag.
void ReportDesigner::showSelection()
{
    m_updating = true;
    DesignViewItem *item = selectedView();
    // A selected view also makes the height of its band editable; a selected band is looked for
    // only when there is no view.
    DesignBandItem *band = item ? item->band() : nullptr;
    if (!band)
        for (QGraphicsItem *i : m_scene->selectedItems())
            if (auto *b = qgraphicsitem_cast<DesignBandItem *>(i))
                band = b;
    m_bandBox->setEnabled(band != nullptr);
    m_bandBox->setTitle(band ? QStringLiteral("栏：%1").arg(ReportNames::bandCaption(band->kind()))
                             : QStringLiteral("栏"));
    if (band)
        m_bandHeight->setValue(band->heightMm());
    m_viewBox->setEnabled(item != nullptr);
    if (item) {
        const ReportView &v = item->view();
        using K = ReportView::Kind;
        const K k = v.kind;
        m_kindLabel->setText(kindCaption(k));
        m_nameEdit->setText(v.name);
        m_text->setText(v.text);
        m_symbology->setCurrentIndex(m_symbology->findData(int(v.symbology)));
        m_showText->setChecked(v.showText);
        m_field->setCurrentText(v.field);
        m_fileEdit->setText(v.file);
        m_keepAspect->setChecked(v.keepAspect);
        m_fontFamily->setCurrentFont(v.font.toFont());
        // Read back from the combo and not from the view, because applyProperties compares the
        // combo with what it showed here.
        m_shownFamily = m_fontFamily->currentFont().family();
        m_fontSize->setValue(v.font.size);
        m_bold->setChecked(v.font.bold);
        m_italic->setChecked(v.font.italic);
        m_underline->setChecked(v.font.underline);
        // Both directions share one value, and the mask picks out one of them. findData gives -1
        // for a flag that the combo doesn't offer, which max turns into the first entry: left
        // here, top in the next line.
        m_align->setCurrentIndex(std::max(0, m_align->findData(int(v.align & Qt::AlignHorizontal_Mask))));
        m_valign->setCurrentIndex(std::max(0, m_valign->findData(int(v.align & Qt::AlignVertical_Mask))));
        m_wrap->setChecked(v.wrap);
        m_border->setChecked(v.border);
        m_lineWidth->setValue(v.lineWidth);
        m_decimals->setValue(v.decimals);
        m_x->setValue(v.rect.x());
        m_y->setValue(v.rect.y());
        m_w->setValue(v.rect.width());
        m_h->setValue(v.rect.height());

        // Hides the label together with its widget, so the form leaves no empty row.
        auto show = [this](QWidget *w, bool on) { m_form->setRowVisible(w, on); };
        const bool text = k == K::Text;
        show(m_text, text || k == K::Barcode);
        // Setting the property by name reaches the label's text without a QLabel pointer.
        m_rowLabels.value(m_text)->setProperty(
            "text", k == K::Barcode ? QStringLiteral("条码数据：") : QStringLiteral("内容："));
        show(m_symbology, k == K::Barcode);
        show(m_showText, k == K::Barcode);
        show(m_field, k == K::Picture);
        show(m_fileEdit, k == K::Picture);
        show(m_keepAspect, k == K::Picture || k == K::Chart);
        show(m_fontFamily, text);
        show(m_fontSize, text);
        show(m_bold->parentWidget(), text);
        show(m_align, text);
        show(m_valign, text);
        show(m_wrap, text);
        show(m_decimals, text);
        show(m_border, text || k == K::Picture);
        show(m_lineWidth, k == K::Line || k == K::Frame || text || k == K::Picture);
        // For a line the two boxes hold signed distances across and down, hence the other
        // captions.
        m_rowLabels.value(m_w)->setProperty(
            "text", k == K::Line ? QStringLiteral("横向长度：") : QStringLiteral("宽："));
        m_rowLabels.value(m_h)->setProperty(
            "text", k == K::Line ? QStringLiteral("纵向长度：") : QStringLiteral("高："));
    } else {
        // The other boxes keep their last values. Their group is disabled, and applyProperties
        // returns when no view is selected, so these leftovers reach no item.
        m_kindLabel->clear();
    }
    m_updating = false;
}

// Any single change writes the whole panel to the selected view. Hidden rows are written too,
// which works because showSelection filled them from this same view. The view is copied, changed
// and handed back through setView, so properties without a box keep their values.
void ReportDesigner::applyProperties()
{
    DesignViewItem *item = selectedView();
    if (m_updating || !item)
        return;
    ReportView v = item->view();
    v.name = m_nameEdit->text().trimmed();
    v.text = m_text->text();
    v.symbology = ReportView::Symbology(m_symbology->currentData().toInt());
    v.showText = m_showText->isChecked();
    v.field = m_field->currentText().trimmed();
    v.file = m_fileEdit->text().trimmed();
    v.keepAspect = m_keepAspect->isChecked();
    // The combo shows some family even for "the application's font"; only a change is a choice.
    if (m_fontFamily->currentFont().family() != m_shownFamily)
        v.font.family = m_fontFamily->currentFont().family();
    v.font.bold = m_bold->isChecked();
    v.font.italic = m_italic->isChecked();
    v.font.underline = m_underline->isChecked();
    // The two combos hold Qt flags from separate bit ranges, so they can be joined: left (0x1) and
    // vertically centred (0x80) give 0x81.
    v.align = Qt::Alignment(m_align->currentData().toInt() | m_valign->currentData().toInt());
    v.wrap = m_wrap->isChecked();
    v.border = m_border->isChecked();
    v.decimals = m_decimals->value();
    // A box shows one decimal; a value the operator left alone keeps its full precision.
    auto keep = [](const QDoubleSpinBox *box, double current) {
        // The limit is half a unit of the last digit shown, 0.005 for two decimals. A stored
        // 10.123 appears as 10.12; the difference of 0.003 is below the limit, so 10.123 stays.
        // Entering 10.13 differs by 0.007 and is taken over.
        return std::abs(box->value() - current) < 0.5 * std::pow(10.0, -box->decimals()) ? current
                                                                                         : box->value();
    };
    v.lineWidth = keep(m_lineWidth, item->view().lineWidth);
    v.font.size = keep(m_fontSize, item->view().font.size);
    const QRectF old = item->view().rect;
    double w = keep(m_w, old.width()), h = keep(m_h, old.height());
    // A line keeps its sign and so its direction. For the other kinds a width of -5 becomes 0.
    if (v.kind != ReportView::Kind::Line) {
        w = std::max(0.0, w);
        h = std::max(0.0, h);
    }
    v.rect = QRectF(keep(m_x, old.x()), keep(m_y, old.y()), w, h);
    item->setView(v);
    setModified();
}

// The height box is enabled for a selected band as well as for a selected view, so the band is
// looked up from both.
void ReportDesigner::applyBandHeight()
{
    if (m_updating)
        return;
    DesignBandItem *band = nullptr;
    if (DesignViewItem *v = selectedView())
        band = v->band();
    for (QGraphicsItem *i : m_scene->selectedItems())
        if (auto *b = qgraphicsitem_cast<DesignBandItem *>(i))
            band = b;
    if (!band)
        return;
    band->setSizeMm(bandWidth(), m_bandHeight->value());
    // The bands below have to move when this one grows or shrinks.
    relayoutBands();
    setModified();
}

// Copies every page box to m_page, whichever of them changed.
void ReportDesigner::applyPage()
{
    if (m_updating)
        return;
    m_page.width = m_pageWidth->value();
    m_page.height = m_pageHeight->value();
    m_page.left = m_left->value();
    m_page.top = m_top->value();
    m_page.right = m_right->value();
    m_page.bottom = m_bottom->value();
    m_page.columns = m_columns->value();
    m_page.rows = m_rows->value();
    m_page.columnGap = m_columnGap->value();
    m_page.rowGap = m_rowGap->value();
    // Margins, paper width and label columns can change bandWidth(), so the bands are given their
    // width again.
    relayoutBands();
    setModified();
}

// Filling the widgets from code doesn't count as an edit, hence the test of m_updating.
void ReportDesigner::setModified()
{
    if (m_updating)
        return;
    m_modified = true;
    m_status->setText(QStringLiteral("已修改"));
}

// Gives true only once the template has been written. After a refused page, a declined question or
// a failed write m_modified keeps its value, so closing the dialog asks again.
bool ReportDesigner::save()
{
    const ReportTemplate tpl = currentTemplate();
    // The canvas doesn't show that a page is impossible, since bandWidth() never goes below 1. The
    // unclamped sizes are therefore tested before anything is written.
    if (tpl.page.printableWidth() < 5 || tpl.page.printableHeight() < 5 || tpl.page.labelWidth() < 1) {
        Messages::instance().warning(QStringLiteral("页边距或标签列数过大，页面放不下！"));
        return false;
    }
    // The question is asked only when the file turns out to be foreign. Declining ends the save
    // without a further message.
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
    // Later edits set m_modified again but leave m_saved alone, so m_saved records that at least
    // one save succeeded.
    m_modified = false;
    m_saved = true;
    m_status->setText(QStringLiteral("已保存到 %1").arg(m_file));
    return true;
}

// True means that the dialog may close. An unmodified template closes without a question, and the
// answer No gives up the changes. Every answer other than Yes and No keeps the dialog open.
bool ReportDesigner::confirmClose()
{
    if (!m_modified)
        return true;
    switch (Messages::instance().ask(QStringLiteral("报表模板已修改，是否保存？"), QStringLiteral("提示"),
                                     Messages::Icon::Question)) {
    case Messages::Answer::Yes:
        // The dialog closes only if the save succeeds, so a failed write doesn't lose the edits.
        return save();
    case Messages::Answer::No:
        return true;
    default:
        return false;
    }
}

// QDialog sends the Escape key here, and its closeEvent calls reject() for a visible dialog, so
// the toolbar's close action and the window's close button pass the same question. If the dialog
// is still visible afterwards, QDialog ignores the close event.
void ReportDesigner::reject()
{
    if (confirmClose())
        QDialog::reject();
}
