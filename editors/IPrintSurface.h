// What cPrinting draws on: a printer page in twips from the top-left corner of its printable
// area, with a current position that printed text moves on. The program's surface is a real
// printer; tests record what is drawn.
#pragma once

#include <cstdint>
#include <string>

class IPrintSurface {
public:
    virtual ~IPrintSurface() = default;

    // One printer pixel in twips, across and down.
    virtual double PixelWidth() const = 0;
    virtual double PixelHeight() const = 0;
    // The printable area in twips.
    virtual double PrintableWidth() const = 0;
    virtual double PrintableHeight() const = 0;

    virtual double CurrentX() const = 0;
    virtual double CurrentY() const = 0;
    virtual void SetCurrentX(double x) = 0;
    virtual void SetCurrentY(double y) = 0;

    virtual void SetFontBold(bool bold) = 0;
    virtual void SetFontSize(double points) = 0;
    virtual void SetFontUnderline(bool underline) = 0;
    // Solid lines this many printer pixels wide, drawn over what is there.
    virtual void SetLineWidth(int32_t pixels) = 0;

    // The width of the text in twips in the current font.
    virtual double TextWidth(const std::string& text) const = 0;
    // Prints the text (system code page) at the current position. Staying on the line, x moves
    // to its end; with a line break x returns to 0 and y moves down one line of the font.
    // False when the printer failed (ErrorText says why).
    virtual bool PrintText(const std::string& text, bool lineBreak) = 0;
    // A line and a rectangle outline, in a colour &HBBGGRR.
    virtual bool DrawLine(double x1, double y1, double x2, double y2, int32_t colour) = 0;
    virtual bool DrawBox(double x1, double y1, double x2, double y2, int32_t colour) = 0;
    // Ends the page; the position returns to the top-left corner.
    virtual bool NewPage() = 0;
    // Ends the document, which goes to the printer.
    virtual bool EndDocument() = 0;
    // Throws away a document that could not be finished, so no half job is left queued.
    virtual void AbortDocument() = 0;
    // The description of the last failure.
    virtual std::string ErrorText() const = 0;
};
