// The printer cPrinting draws on: the default printer or a PDF file, in twips.
#include "editors/cPrinterSurface.h"

#include "controls/ControlUnits.h"
#include "platform/TextCodec.h"

#include <QFontMetricsF>
#include <QPrinterInfo>

namespace {

// Positions and sizes go in and out in twips, 1440 to the inch; ToDevice and ToTwips convert them
// at the printer's resolution.
constexpr double TwipsPerInch = ControlUnits::TwipsPerInch;

} // namespace

cPrinterSurface::cPrinterSurface() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    // With no printer installed Qt quietly turns to writing a PDF nobody asked for; the print
    // must fail with a clear text instead.
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    // One installed printer is enough, even if none is set as the default; in that case no name is
    // set below and QPrinter keeps its own choice.
    m_available = !printer.isNull() || !QPrinterInfo::availablePrinters().isEmpty();
    if (m_available && !printer.isNull()) {
        m_printer->setPrinterName(printer.printerName());
    }
    m_font.setPointSizeF(12);
}

// A file needs no installed printer, so the surface counts as available at once and Open goes
// straight to starting the document.
cPrinterSurface::cPrinterSurface(const QString& pdfFile)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_available(true) {
    m_printer->setOutputFormat(QPrinter::PdfFormat);
    m_printer->setOutputFileName(pdfFile);
    m_font.setPointSizeF(12);
}

// Closes a document that was neither ended nor aborted, while the printer it draws on still
// exists.
cPrinterSurface::~cPrinterSurface() {
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

// The size of one device pixel in twips: at 600 dots per inch, 1440 / 600 = 2.4.
double cPrinterSurface::PixelWidth() const {
    return TwipsPerInch / m_printer->resolution();
}

double cPrinterSurface::PixelHeight() const {
    return TwipsPerInch / m_printer->resolution();
}

double cPrinterSurface::PrintableWidth() const {
    return ToTwips(m_printer->width());
}

double cPrinterSurface::PrintableHeight() const {
    return ToTwips(m_printer->height());
}

void cPrinterSurface::SetFontBold(bool bold) {
    m_font.setBold(bold);
}

// A size of 0 or less is ignored and the font keeps its last size.
void cPrinterSurface::SetFontSize(double points) {
    if (points > 0) {
        m_font.setPointSizeF(points);
    }
}

void cPrinterSurface::SetFontUnderline(bool underline) {
    m_font.setUnderline(underline);
}

// Measured against the printer rather than the screen, so the width matches what PrintText will
// draw. It does not open the document.
double cPrinterSurface::TextWidth(const std::string& text) const {
    const QFontMetricsF metrics(m_font, m_printer.get());
    return ToTwips(metrics.horizontalAdvance(TextCodec::ToQString(text)));
}

bool cPrinterSurface::PrintText(const std::string& text, bool lineBreak) {
    if (!Open()) {
        return false;
    }
    const QFontMetricsF metrics(m_font, m_printer.get());
    const QString shown = TextCodec::ToQString(text);
    if (!shown.isEmpty()) {
        m_painter.setFont(m_font);
        m_painter.setPen(Pen(0));
        // The current position is the top of the line, but drawText takes the baseline, hence the
        // added ascent.
        m_painter.drawText(QPointF(ToDevice(m_x), ToDevice(m_y) + metrics.ascent()), shown);
    }
    // An empty text with a line break draws nothing but still moves down by the height of the
    // current font, which is how cPrinting ends a row.
    if (lineBreak) {
        m_x = 0;
        m_y += ToTwips(metrics.height());
    } else {
        m_x += ToTwips(metrics.horizontalAdvance(shown));
    }
    return true;
}

bool cPrinterSurface::DrawLine(double x1, double y1, double x2, double y2, int32_t colour) {
    if (!Open()) {
        return false;
    }
    m_painter.setPen(Pen(colour));
    m_painter.drawLine(QPointF(ToDevice(x1), ToDevice(y1)), QPointF(ToDevice(x2), ToDevice(y2)));
    return true;
}

bool cPrinterSurface::DrawBox(double x1, double y1, double x2, double y2, int32_t colour) {
    if (!Open()) {
        return false;
    }
    m_painter.setPen(Pen(colour));
    // Without a brush only the outline is drawn, so text already inside the box stays visible.
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRectF(QPointF(ToDevice(x1), ToDevice(y1)), QPointF(ToDevice(x2), ToDevice(y2))));
    return true;
}

bool cPrinterSurface::NewPage() {
    if (!Open()) {
        return false;
    }
    if (!m_printer->newPage()) {
        m_error = "The printer could not start a new page";
        return false;
    }
    // The position goes back to the top left only once the new page exists; after a failure it
    // stays where it was.
    m_x = 0;
    m_y = 0;
    return true;
}

// Opening first means that a document in which nothing was drawn is still started and ended.
// Afterwards the painter is inactive, so the next drawing call begins a new document.
bool cPrinterSurface::EndDocument() {
    if (!Open()) {
        return false;
    }
    if (!m_painter.end() || m_printer->printerState() == QPrinter::Error) {
        m_error = "The printer could not finish the document";
        return false;
    }
    return true;
}

// The job is cancelled before the painter ends, because ending first would complete it. With no
// document open this does nothing.
void cPrinterSurface::AbortDocument() {
    if (m_painter.isActive()) {
        m_printer->abort();
        m_painter.end();
    }
}

// Each method that draws, turns the page or ends the document calls this first, so the first of
// them starts the print job. A failure leaves the painter inactive and the reason in m_error, and
// the next call tries again.
bool cPrinterSurface::Open() {
    if (m_painter.isActive()) {
        return true;
    }
    if (!m_available) {
        m_error = "No printer is installed";
        return false;
    }
    if (!m_painter.begin(m_printer.get())) {
        m_error = "The printer " + TextCodec::FromQString(m_printer->printerName()) + " could not be opened";
        return false;
    }
    return true;
}

double cPrinterSurface::ToDevice(double twips) const {
    return twips * m_printer->resolution() / TwipsPerInch;
}

double cPrinterSurface::ToTwips(double device) const {
    return device * TwipsPerInch / m_printer->resolution();
}

// The width is in device pixels, not twips: a line width of 10 at 600 dots per inch is 10 / 600
// inch, or 24 twips.
QPen cPrinterSurface::Pen(int32_t colour) const {
    QPen pen(ControlUnits::ToQColor(colour));
    pen.setStyle(Qt::SolidLine);
    pen.setWidthF(m_lineWidth);
    return pen;
}
