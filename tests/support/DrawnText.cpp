/*
 * Renders a widget into a paint device whose engine draws nothing and only records each non-blank
 * text item together with the pen colour current when it is drawn. DrawnTexts returns those
 * records in drawing order, and DrawnTextColours reduces them to distinct colours. RecordingDevice
 * owns the engine as a mutable member, so its const paintEngine() can hand the engine to QPainter.
 * The painter reports pen changes through updateState before it draws, so the recorded colour is
 * always the one last set.
 */
#include "DrawnText.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

namespace {

// A paint engine that draws nothing and notes each text with the pen it is
// drawn with.
class RecordingEngine : public QPaintEngine {
public:
    // Declaring every feature keeps QPainter from emulating any of them, so text items come
    // straight to drawTextItem.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState& state) override
    {
        // Only a state change that touches the pen updates it; other state changes leave the last
        // pen in place.
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
    }
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        // Items that are empty or whitespace only, such as a run of spaces, are not recorded.
        if (!item.text().trimmed().isEmpty())
            texts << DrawnText{item.text(), m_pen.color()};
    }
    // Everything other than text is discarded, so the list holds texts alone.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
    Type type() const override { return QPaintEngine::User; }

    QList<DrawnText> texts;

private:
    QPen m_pen;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QSize& size) : m_size(size) {}
    // paintEngine() is const but must return a non-const engine, which is why m_engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    RecordingEngine& engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return m_size.width();
        case PdmHeight:
            return m_size.height();
        case PdmWidthMM:
            // Millimetres are derived from pixels at 96 dpi (25.4 mm per inch): a width of 960 px
            // gives 960 * 254 / 960 = 254 mm.
            return m_size.width() * 254 / 960;
        case PdmHeightMM:
            return m_size.height() * 254 / 960;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        // Metrics not listed above report 0.
        return 0;
    }

private:
    QSize m_size;
    mutable RecordingEngine m_engine;
};

} // namespace

QList<DrawnText> DrawnTexts(QWidget* widget)
{
    // Expanding to at least 1x1 gives a zero-sized widget a usable device; for example, 0x30
    // becomes 1x30.
    RecordingDevice device(widget->size().expandedTo(QSize(1, 1)));
    // Without the DrawChildren flag, only the widget itself is painted and its children are not.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return device.engine().texts;
}

QList<QColor> DrawnTextColours(QWidget* widget)
{
    QList<QColor> out;
    // Keeps the first-seen order and drops repeated colours.
    for (const DrawnText& t : DrawnTexts(widget))
        if (!out.contains(t.colour))
            out << t.colour;
    return out;
}
