#pragma once

#include "core/reportengine/ReportTemplate.h"

#include <QDialog>
#include <QHash>
#include <QMap>

class DesignBandItem;
class DesignScene;
class DesignViewItem;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QFormLayout;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QSpinBox;

// The report designer, opened by every "设计..." command: bands and views on a
// canvas, a property panel, the fields of the caller's query, and saving to
// the template file, which is the only place templates are written.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const QString &templateFile, const ReportTemplate &tpl, const QStringList &fieldNames,
                   QWidget *parent = nullptr);
    ~ReportDesigner() override;

    QString templateFile() const { return m_file; }
    // The template as the canvas and the panel hold it now.
    ReportTemplate currentTemplate() const;
    bool isModified() const { return m_modified; }
    // Whether the template file was written in this session.
    bool wasSaved() const { return m_saved; }

    // Adds a view of the kind to the selected band (else the data band) and selects it.
    DesignViewItem *addView(ReportView::Kind kind);
    bool selectView(const QString &name);
    DesignViewItem *selectedView() const;
    DesignBandItem *bandItem(ReportBand::Kind kind) const;
    void selectBand(ReportBand::Kind kind);
    // Adds or removes a band (its views go with it).
    void setBandPresent(ReportBand::Kind kind, bool present);
    QGraphicsView *canvas() const { return m_view; }

public slots:
    bool save();
    void deleteSelected();
    void insertField(const QString &field);

protected:
    void reject() override;

private:
    void buildUi(const QStringList &fieldNames);
    QWidget *buildProperties();
    QWidget *buildPagePanel();
    void loadTemplate(const ReportTemplate &tpl);
    void relayoutBands();
    double bandWidth() const;
    void showSelection();
    void applyProperties();
    void applyBandHeight();
    void applyPage();
    void setModified();
    QString freeName(ReportView::Kind kind) const;
    bool confirmClose();

    QString m_file;
    ReportPage m_page;
    QString m_name;
    bool m_modified = false;
    bool m_updating = false;
    bool m_saved = false;

    DesignScene *m_scene = nullptr;
    QGraphicsView *m_view = nullptr;
    QMap<ReportBand::Kind, DesignBandItem *> m_bands;
    QMap<ReportBand::Kind, QAction *> m_bandActions;
    QListWidget *m_fields = nullptr;
    QLabel *m_status = nullptr;

    // View properties
    QGroupBox *m_viewBox = nullptr;
    QLabel *m_kindLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_text = nullptr;
    QComboBox *m_field = nullptr;
    QLineEdit *m_fileEdit = nullptr;
    QCheckBox *m_keepAspect = nullptr;
    QComboBox *m_symbology = nullptr;
    QCheckBox *m_showText = nullptr;
    QFontComboBox *m_fontFamily = nullptr;
    QDoubleSpinBox *m_fontSize = nullptr;
    QCheckBox *m_bold = nullptr;
    QCheckBox *m_italic = nullptr;
    QCheckBox *m_underline = nullptr;
    QComboBox *m_align = nullptr;
    QComboBox *m_valign = nullptr;
    QCheckBox *m_wrap = nullptr;
    QCheckBox *m_border = nullptr;
    QDoubleSpinBox *m_lineWidth = nullptr;
    QSpinBox *m_decimals = nullptr;
    QDoubleSpinBox *m_x = nullptr;
    QDoubleSpinBox *m_y = nullptr;
    QDoubleSpinBox *m_w = nullptr;
    QDoubleSpinBox *m_h = nullptr;
    QHash<QWidget *, QWidget *> m_rowLabels;
    QFormLayout *m_form = nullptr;
    QComboBox *m_zoom = nullptr;
    QString m_shownFamily;

    // Band and page
    QGroupBox *m_bandBox = nullptr;
    QDoubleSpinBox *m_bandHeight = nullptr;
    QDoubleSpinBox *m_pageWidth = nullptr;
    QDoubleSpinBox *m_pageHeight = nullptr;
    QDoubleSpinBox *m_left = nullptr;
    QDoubleSpinBox *m_top = nullptr;
    QDoubleSpinBox *m_right = nullptr;
    QDoubleSpinBox *m_bottom = nullptr;
    QSpinBox *m_columns = nullptr;
    QSpinBox *m_rows = nullptr;
    QDoubleSpinBox *m_columnGap = nullptr;
    QDoubleSpinBox *m_rowGap = nullptr;
};
