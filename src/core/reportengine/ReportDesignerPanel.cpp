/*
 * Builds the property and page panels of the designer and carries values between their widgets and
 * the canvas. showSelection() copies the selected view and its band into the widgets, and the
 * apply functions copy the widgets back into the view, the band or m_page. The two directions
 * would trigger each other, because setting a widget emits the same signal as an edit, so
 * showSelection() raises m_updating and the apply functions return while it is up. A new property
 * needs a widget, a line in showSelection() and a line in applyProperties().
 */
#include "core/reportengine/ReportDesigner.h"

#include "core/reportengine/DesignerItems.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The designer's property panels: the selected view, its band, the page.

namespace {

// A box for millimetres. Its two decimals also set the tolerance that applyProperties() uses to
// tell an edit from rounding.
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

} // namespace

// Builds the band and view groups and connects the view widgets once all of them exist. m_fields
// must already be filled, as the picture field list is copied from it.
QWidget *ReportDesigner::buildProperties()
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);

    m_bandBox = new QGroupBox(QStringLiteral("栏"), box);
    auto *bandForm = new QFormLayout(m_bandBox);
    m_bandHeight = mmSpin(m_bandBox, QStringLiteral("spinBandHeight"), 0, 2000);
    bandForm->addRow(QStringLiteral("高度："), m_bandHeight);
    // Also fires when showSelection() loads another band's height; applyBandHeight() ignores that
    // through m_updating.
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyBandHeight);
    layout->addWidget(m_bandBox);

    m_viewBox = new QGroupBox(QStringLiteral("对象"), box);
    auto *form = new QFormLayout(m_viewBox);
    m_form = form;
    // Adds a form row and remembers its label by widget, so that showSelection() can reword the
    // label for the kind of view shown.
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
    // Each entry carries its enum value as data, and lookups go by that data, so entries can be
    // reordered without changing what is stored.
    m_symbology->addItem(QStringLiteral("Code 39"), int(ReportView::Symbology::Code39));
    m_symbology->addItem(QStringLiteral("Code 128"), int(ReportView::Symbology::Code128));
    m_symbology->addItem(QStringLiteral("EAN-13"), int(ReportView::Symbology::Ean13));
    row(QStringLiteral("条码类型："), m_symbology);
    m_showText = new QCheckBox(QStringLiteral("显示条码文字"), m_viewBox);
    m_showText->setObjectName(QStringLiteral("checkShowText"));
    row(QString(), m_showText);
    m_field = new QComboBox(m_viewBox);
    m_field->setObjectName(QStringLiteral("comboField"));
    // Editable, so a field that the present query does not supply can still be typed and is still
    // shown.
    m_field->setEditable(true);
    // The blank entry stands for no field.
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
    // The three style boxes share one form row, which is shown or hidden through this parent
    // widget.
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
    // The alignment flag is the entry's data. Horizontal and vertical flags sit in separate lists
    // and are joined again in applyProperties().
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
    // A finer step than the 0.5 mm of mmSpin(), since lines are thin.
    m_lineWidth->setSingleStep(0.1);
    row(QStringLiteral("线宽："), m_lineWidth);
    m_decimals = new QSpinBox(m_viewBox);
    m_decimals->setObjectName(QStringLiteral("spinDecimals"));
    m_decimals->setRange(-1, 10);
    // Qt shows this text in place of the minimum, so -1 reads as "原样", the number left as it is.
    m_decimals->setSpecialValueText(QStringLiteral("原样"));
    row(QStringLiteral("小数位："), m_decimals);
    // Negative positions are allowed, so a view may start left of or above its band's origin.
    m_x = mmSpin(m_viewBox, QStringLiteral("spinX"), -2000, 2000);
    row(QStringLiteral("左："), m_x);
    m_y = mmSpin(m_viewBox, QStringLiteral("spinY"), -2000, 2000);
    row(QStringLiteral("上："), m_y);
    // Negative sizes are for lines, which can run left or up; applyProperties() raises them to 0
    // for the other kinds.
    m_w = mmSpin(m_viewBox, QStringLiteral("spinWidth"), -2000, 2000);
    row(QStringLiteral("宽："), m_w);
    m_h = mmSpin(m_viewBox, QStringLiteral("spinHeight"), -2000, 2000);
    row(QStringLiteral("高："), m_h);
    layout->addWidget(m_viewBox);

    // textEdited fires on typing but not on setText(). The signals connected below also fire when
    // code sets the value, which is why m_updating is needed.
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

// Builds the paper, margin and label boxes. They belong to the page as a whole, so they are filled
// once by loadTemplate() and do not follow the selection.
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
    // At least one column, so a column count of zero cannot be entered.
    m_columns->setRange(1, 50);
    m_rows = new QSpinBox(box);
    m_rows->setObjectName(QStringLiteral("spinRows"));
    m_rows->setRange(0, 200);
    // Shown in place of the minimum, so 0 rows reads as "自动", automatic.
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
    for (QDoubleSpinBox *s :
         { m_pageWidth, m_pageHeight, m_left, m_top, m_right, m_bottom, m_columnGap, m_rowGap })
        connect(s, &QDoubleSpinBox::valueChanged, this, &ReportDesigner::applyPage);
    for (QSpinBox *s : { m_columns, m_rows })
        connect(s, &QSpinBox::valueChanged, this, &ReportDesigner::applyPage);
    return box;
}

// Loads the current selection into the panel and shows the rows that fit the kind of view. All
// properties are loaded, hidden ones included, because applyProperties() writes them all back; a
// skipped one would carry over from the view shown before.
void ReportDesigner::showSelection()
{
    // A plain flag, not a counter: it is false on return whatever it was before. A caller that
    // needs its own quiet section must end it before calling this, or raise the flag again.
    m_updating = true;
    DesignViewItem *item = selectedView();
    DesignBandItem *band = item ? item->band() : nullptr;
    // Without a selected view, a band selected by itself supplies the height.
    if (!band)
        for (QGraphicsItem *i : m_scene->selectedItems())
            if (auto *b = qgraphicsitem_cast<DesignBandItem *>(i))
                band = b;
    // With no band the group is greyed out but keeps its last height.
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
        m_kindLabel->setText(designKindCaption(k));
        m_nameEdit->setText(v.name);
        m_text->setText(v.text);
        m_symbology->setCurrentIndex(m_symbology->findData(int(v.symbology)));
        m_showText->setChecked(v.showText);
        m_field->setCurrentText(v.field);
        m_fileEdit->setText(v.file);
        m_keepAspect->setChecked(v.keepAspect);
        m_fontFamily->setCurrentFont(v.font.toFont());
        // Read back from the combo, so applyProperties() compares against the family displayed
        // rather than the one the view stores.
        m_shownFamily = m_fontFamily->currentFont().family();
        m_fontSize->setValue(v.font.size);
        m_bold->setChecked(v.font.bold);
        m_italic->setChecked(v.font.italic);
        m_underline->setChecked(v.font.underline);
        // Isolates the horizontal flag and looks it up. A value with no horizontal flag gives -1
        // from findData(), which max() turns into the first entry, left; the vertical list falls
        // back to top in the same way.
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

        // setRowVisible() hides the label together with the widget, so no gap stays in the form.
        auto show = [this](QWidget *w, bool on) { m_form->setRowVisible(w, on); };
        const bool text = k == K::Text;
        show(m_text, text || k == K::Barcode);
        // The label is held as a plain QWidget, so its text is set through the Qt property instead
        // of a cast to QLabel.
        m_rowLabels.value(m_text)->setProperty(
            "text", k == K::Barcode ? QStringLiteral("条码数据：") : QStringLiteral("内容："));
        show(m_symbology, k == K::Barcode);
        show(m_showText, k == K::Barcode);
        show(m_field, k == K::Picture);
        show(m_fileEdit, k == K::Picture);
        show(m_keepAspect, k == K::Picture || k == K::Chart);
        show(m_fontFamily, text);
        show(m_fontSize, text);
        // The row holds the container of the three style boxes, not the bold box itself.
        show(m_bold->parentWidget(), text);
        show(m_align, text);
        show(m_valign, text);
        show(m_wrap, text);
        show(m_decimals, text);
        show(m_border, text || k == K::Picture);
        // Text and picture views have a border too, so the line width is offered for them as well
        // as for lines and frames.
        show(m_lineWidth, k == K::Line || k == K::Frame || text || k == K::Picture);
        // For a line these two numbers are signed extents, not the size of a box, and the labels
        // say so.
        m_rowLabels.value(m_w)->setProperty(
            "text", k == K::Line ? QStringLiteral("横向长度：") : QStringLiteral("宽："));
        m_rowLabels.value(m_h)->setProperty(
            "text", k == K::Line ? QStringLiteral("纵向长度：") : QStringLiteral("高："));
    } else {
        // The other widgets keep their old values; the group is disabled and applyProperties()
        // stops when no view is selected.
        m_kindLabel->clear();
    }
    m_updating = false;
}

// Writes the whole panel into the selected view after a change to any one widget. It starts from a
// copy of the view, so whatever the panel does not cover is kept.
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
    // The typed or chosen text is taken, not an index, so names outside the list are stored too.
    v.field = m_field->currentText().trimmed();
    v.file = m_fileEdit->text().trimmed();
    v.keepAspect = m_keepAspect->isChecked();
    // The combo shows some family even for "the application's font"; only a change is a choice.
    if (m_fontFamily->currentFont().family() != m_shownFamily)
        v.font.family = m_fontFamily->currentFont().family();
    v.font.bold = m_bold->isChecked();
    v.font.italic = m_italic->isChecked();
    v.font.underline = m_underline->isChecked();
    // One flag from each list, for example right (0x2) with vertical centre (0x80) gives 0x82.
    v.align = Qt::Alignment(m_align->currentData().toInt() | m_valign->currentData().toInt());
    v.wrap = m_wrap->isChecked();
    v.border = m_border->isChecked();
    v.decimals = m_decimals->value();
    // A box shows one decimal; a value the operator left alone keeps its full precision.
    auto keep = [](const QDoubleSpinBox *box, double current) {
        // The tolerance is half of the box's last decimal: 0.005 for the mm boxes, 0.05 for the
        // font size. A stored 25.404 is shown as 25.40, only 0.004 away, so 25.404 is kept; typing
        // 25.41 is 0.006 away and the box's value is taken. Without this, editing the name alone
        // would round the position and size.
        return std::abs(box->value() - current) < 0.5 * std::pow(10.0, -box->decimals()) ? current
                                                                                         : box->value();
    };
    v.lineWidth = keep(m_lineWidth, item->view().lineWidth);
    v.font.size = keep(m_fontSize, item->view().font.size);
    // Compare with the rectangle still on the item, one side at a time, so changing x leaves the
    // exact y, width and height alone.
    const QRectF old = item->view().rect;
    double w = keep(m_w, old.width()), h = keep(m_h, old.height());
    // Boxes cannot have a negative size, so -3 becomes 0. A line keeps its sign, which gives its
    // direction.
    if (v.kind != ReportView::Kind::Line) {
        w = std::max(0.0, w);
        h = std::max(0.0, h);
    }
    v.rect = QRectF(keep(m_x, old.x()), keep(m_y, old.y()), w, h);
    item->setView(v);
    setModified();
}

// Gives the selected band, or the band of the selected view, the height in the box, then moves the
// bands below it.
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
    // The height must be set before relayoutBands(), which reads it back from the item to place
    // the next band.
    band->setSizeMm(bandWidth(), m_bandHeight->value());
    relayoutBands();
    setModified();
}

// Copies all page boxes into m_page after a change to any of them. Impossible combinations are
// accepted here, since they can occur halfway through an edit; save() refuses them.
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
    // Margins, gaps and the number of columns can change the width of a band, so the bands are
    // sized again at once.
    relayoutBands();
    setModified();
}
