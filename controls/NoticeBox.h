// A notice on screen: a message with an icon and an OK button that waits for nobody. Its text
// keeps its paths and its lines whole, wraps at a readable width, and scrolls where it is
// taller than the screen leaves room for, so that the box always stands whole on the screen
// however long the text grows.
#pragma once

#include <QDialog>
#include <QMessageBox>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

class NoticeBox : public QDialog {
public:
    NoticeBox(QMessageBox::Icon icon, const QString& title, const QString& text, QWidget* parent = nullptr);

    // The text as given (the box shows it with its paths kept whole).
    QString Text() const { return m_text; }
    // A new text in the same box, which fits itself to it again.
    void SetText(const QString& text);
    QMessageBox::Icon Icon() const { return m_icon; }
    void SetIcon(QMessageBox::Icon icon);
    QPushButton& OkButton() const { return *m_ok; }
    // The label that shows the text, and the area that scrolls it.
    QLabel& TextLabel() const { return *m_label; }
    QScrollArea& TextArea() const { return *m_area; }

    // The text's width, in pixels: its own where it is narrower than a readable line, else a
    // readable line, and at least what a word that must not break needs, never more than most
    // of the screen.
    static int TextWidth(int naturalWidth, int widestWord, int screenWidth);

private:
    // Sizes the box to its text, its title and the screen it stands on.
    void Fit();

    QMessageBox::Icon m_icon;
    QString m_text;
    QLabel* m_iconLabel = nullptr;
    QLabel* m_label = nullptr;
    QScrollArea* m_area = nullptr;
    QPushButton* m_ok = nullptr;
};
