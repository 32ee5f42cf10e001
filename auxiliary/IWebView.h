// What the quick web browser's rules ask of the page view: show an address, give back what
// is shown, switch editing on and off, print. The window's view is a script-free text
// browser; tests use a recording one.
#pragma once

#include <string>

class IWebView {
public:
    virtual ~IWebView() = default;

    // Shows the address (a local file or a web address); postData is sent with a web request
    // (a POST when not empty) together with the extra header lines. The view reports the
    // address it shows through the window once it is shown.
    virtual void Navigate(const std::string& address, const std::string& postData,
                          const std::string& headers) = 0;
    // Shows a line of text in place of a document that has nothing in it, for that address.
    virtual void ShowNothing(const std::string& address, const std::string& text) = 0;
    // The shown document as plain text, and the inner HTML of its body.
    virtual std::string DocumentText() const = 0;
    virtual std::string BodyHtml() const = 0;
    // The shown HTML file as it is to be saved: as it was read, in its own encoding, with the
    // body's HTML as shown now.
    virtual std::string PageToSave() const = 0;
    virtual void SetEditMode(bool on) = 0;
    // Prints the shown document, asking for the printer when prompt is on; False when
    // nothing was printed.
    virtual bool PrintDocument(bool prompt) = 0;
    // Clears the view.
    virtual void Reset() = 0;
};
