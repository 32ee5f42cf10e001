// The page view of the quick web browser: a text browser that shows local text and HTML
// files and web pages fetched over HTTP, with no scripts, no plugins, and no access to
// local files from a web page. Editing switches the view to an editable document.
#pragma once

#include "auxiliary/IWebView.h"

#include <QTextBrowser>

#include <functional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

class uWebBrowser : public QTextBrowser, public IWebView {
public:
    explicit uWebBrowser(QWidget* parent = nullptr);
    ~uWebBrowser() override;

    std::function<void()> BeforeNavigate;
    std::function<void()> DocumentChanged;
    std::function<void(const std::string& address)> NavigateComplete;
    // True once the last navigation has shown its page.
    bool PageReady = false;

    void Navigate(const std::string& address, const std::string& postData,
                  const std::string& headers) override;
    void ShowNothing(const std::string& address, const std::string& text) override;
    std::string DocumentText() const override;
    std::string BodyHtml() const override;
    std::string PageToSave() const override;
    void SetEditMode(bool on) override;
    bool PrintDocument(bool prompt) override;
    void Reset() override;

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void ShowLocalFile(const QString& path, const std::string& address);
    void ShowWebReply(QNetworkReply* reply, const std::string& address);
    void Complete(const std::string& address);
    void FollowLink(const QUrl& link);
    void AbortPending();
    QString BodyInnerHtml() const;

    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_pending = nullptr;
    // Set while the program itself fills the document, so that only the user's edits count
    // as changes.
    bool m_loading = false;
    bool m_webPage = false;
    QUrl m_base;
    // The local HTML file as read and the encoding it declares.
    QByteArray m_pageBytes;
    QString m_pageEncoding = QStringLiteral("UTF-8");
};
