// The printer cPrinting draws on: the system's default printer (or a PDF file), in twips, with
// the document opened at the first thing drawn.
#pragma once

#include "editors/IPrintSurface.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>

#include <memory>

class cPrinterSurface : public IPrintSurface {
public:
    // The default printer.
    cPrinterSurface();
    // A PDF file instead of a printer.
    explicit cPrinterSurface(const QString& pdfFile);
    ~cPrinterSurface() override;

    // True when the surface has somewhere to print: a PDF file, or an installed printer.
    bool Available() const { return m_available; }
    QString PrinterName() const { return m_printer->printerName(); }

    double PixelWidth() const override;
    double PixelHeight() const override;
    double PrintableWidth() const override;
    double PrintableHeight() const override;
    double CurrentX() const override { return m_x; }
    double CurrentY() const override { return m_y; }
    void SetCurrentX(double x) override { m_x = x; }
    void SetCurrentY(double y) override { m_y = y; }
    void SetFontBold(bool bold) override;
    void SetFontSize(double points) override;
    void SetFontUnderline(bool underline) override;
    void SetLineWidth(int32_t pixels) override { m_lineWidth = pixels; }
    double TextWidth(const std::string& text) const override;
    bool PrintText(const std::string& text, bool lineBreak) override;
    bool DrawLine(double x1, double y1, double x2, double y2, int32_t colour) override;
    bool DrawBox(double x1, double y1, double x2, double y2, int32_t colour) override;
    bool NewPage() override;
    bool EndDocument() override;
    void AbortDocument() override;
    std::string ErrorText() const override { return m_error; }

private:
    bool Open();
    double ToDevice(double twips) const;
    double ToTwips(double device) const;
    QPen Pen(int32_t colour) const;

    std::unique_ptr<QPrinter> m_printer;
    QPainter m_painter;
    QFont m_font;
    bool m_available = false;
    double m_x = 0;
    double m_y = 0;
    int32_t m_lineWidth = 1;
    std::string m_error;
};
