// A widget that paints its own texts says where each one stands, so that the layout check can
// find a text its widget's edges cut or a widget stacked over it hides.
#pragma once

#include <QRect>
#include <QString>

#include <vector>

class IDrawnTexts {
public:
    struct DrawnText {
        // The text's whole box as painted, in the widget's pixels, whether or not it is clipped.
        QRect Box;
        QString Text;
    };

    virtual ~IDrawnTexts() = default;
    virtual std::vector<DrawnText> TextsDrawn() const = 0;
};
