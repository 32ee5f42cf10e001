// Counts the paint events a widget receives and the pixels they cover, and brings the
// window's pending repaints to it, so that a test can tell what a change repainted.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QWidget>

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& widget) : m_widget(widget) { m_widget.installEventFilter(this); }
    ~PaintWatch() override { m_widget.removeEventFilter(this); }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Delivers every repaint asked for so far.
    static void Settle() {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    // Settles, then forgets what was painted.
    void Reset() {
        Settle();
        Paints = 0;
        Painted = QRegion();
    }
    // What the window shows of the widget now, as against a whole fresh paint of it (on the
    // offscreen platform a window's picture is its backing store).
    QImage OnScreen() const {
        const QImage window = m_widget.screen()->grabWindow(m_widget.window()->winId()).toImage();
        const QPoint at = m_widget.mapTo(m_widget.window(), QPoint(0, 0));
        return window.copy(QRect(at, m_widget.size())).convertToFormat(QImage::Format_RGB32);
    }
    QImage Fresh() const { return m_widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    int Paints = 0;
    QRegion Painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_widget && event->type() == QEvent::Paint) {
            ++Paints;
            Painted += static_cast<QPaintEvent*>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_widget;
};
