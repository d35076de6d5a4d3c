#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

// A report template: the page, its bands and their named views. All lengths
// are millimetres; view rectangles are relative to their band (for a label
// sheet, to one label). Templates are plain data: no expressions beyond
// [field] placeholders and a few variables, no scripting.

struct ReportFont
{
    QString family; // empty: the application's font
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    QFont toFont() const;
    bool operator==(const ReportFont &) const = default;
};

struct ReportView
{
    enum class Kind { Text, Picture, Barcode, Line, Frame, Chart };
    enum class Symbology { Code39, Code128, Ean13 };

    Kind kind = Kind::Text;
    QString name;
    QRectF rect; // mm, inside the band
    // Text with [field] placeholders; for a barcode, the data it encodes.
    QString text;
    ReportFont font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool border = false;
    double lineWidth = 0.2; // mm: lines, frames and borders
    int decimals = -1; // fixed decimals for numbers in the text; -1 as stored
    // Picture: a blob column (JPEG or any image format) or a file below the home folder.
    QString field;
    QString file;
    bool keepAspect = true;
    // Barcode
    Symbology symbology = Symbology::Code128;
    bool showText = true;

    bool operator==(const ReportView &) const = default;
};

struct ReportBand
{
    enum class Kind { Title, PageHeader, MasterData, PageFooter, Summary };

    Kind kind = Kind::MasterData;
    double height = 20; // mm; on a label sheet the master band is one label
    QList<ReportView> views;

    bool operator==(const ReportBand &) const = default;
};

struct ReportPage
{
    double width = 210;
    double height = 297;
    double left = 10;
    double top = 10;
    double right = 10;
    double bottom = 10;
    // A label sheet when columns > 1 or rows > 0: the master band is laid out
    // as a grid of labels, columns × rows to the page (rows 0: as many as fit).
    int columns = 1;
    int rows = 0;
    double columnGap = 0;
    double rowGap = 0;

    bool isLabelSheet() const { return columns > 1 || rows > 0; }
    double printableWidth() const { return width - left - right; }
    double printableHeight() const { return height - top - bottom; }
    // Width of one label (or of the printable area outside a label sheet).
    double labelWidth() const;
    bool operator==(const ReportPage &) const = default;
};

struct ReportTemplate
{
    QString name;
    ReportPage page;
    QList<ReportBand> bands; // at most one of each kind, in kind order

    ReportBand *band(ReportBand::Kind kind);
    const ReportBand *band(ReportBand::Kind kind) const;
    // Adds the band (or returns the existing one of that kind), keeping kind order.
    ReportBand &addBand(ReportBand::Kind kind, double height);
    ReportView *view(const QString &name);
    const ReportView *view(const QString &name) const;
    QStringList viewNames() const;
    bool operator==(const ReportTemplate &) const = default;
};

// Names used in the file format and the designer.
namespace ReportNames {
QString bandKind(ReportBand::Kind kind);
bool bandKind(const QString &text, ReportBand::Kind *out);
QString bandCaption(ReportBand::Kind kind); // "标题", "页眉", ...
QString viewKind(ReportView::Kind kind);
bool viewKind(const QString &text, ReportView::Kind *out);
QString symbology(ReportView::Symbology s);
bool symbology(const QString &text, ReportView::Symbology *out);
QList<ReportBand::Kind> allBandKinds();
} // namespace ReportNames
