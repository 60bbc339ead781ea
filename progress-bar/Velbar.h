#pragma once
#include "PersistentControl.h"

#include <QFont>
#include <QImage>
#include <QWidget>

// The three-dimensional progress bar: a box seen slightly from above and from the
// right, filled in proportion to Value between MinValue and MaxValue, over a
// two-colour background with an optional frame. Colours are 0x00BBGGRR values or
// system colours (0x80000000 + index). The five colours can follow the visual
// style's palette, which every repaint reloads.
//
// Lifecycle for a host: a new control holds the values of a control placed for the
// first time. A host that keeps the control's values writes the entries that differ
// from their defaults with WriteProperties, and restores them on a newly created
// control with ReadProperties.
class Velbar : public QWidget, public PersistentControl {
    Q_OBJECT
    Q_INTERFACES(PersistentControl)
    Q_CLASSINFO("dispid:Font", "1")
    Q_CLASSINFO("dispid:BackColorOriented", "2")
    Q_CLASSINFO("dispid:BackColor1", "3")
    Q_CLASSINFO("dispid:BackColor2", "4")
    Q_CLASSINFO("dispid:UseSystemColor", "5")
    Q_CLASSINFO("dispid:BorderStyle", "6")
    Q_CLASSINFO("dispid:ForeColor", "7")
    Q_CLASSINFO("dispid:MinValue", "8")
    Q_CLASSINFO("dispid:MaxValue", "9")
    Q_CLASSINFO("dispid:Value", "10")
    Q_CLASSINFO("dispid:BarColor", "11")
    Q_CLASSINFO("dispid:BarOutColor", "12")
    Q_CLASSINFO("dispid:BorderBar", "13")
    Q_CLASSINFO("dispid:BorderBarOut", "14")
    Q_CLASSINFO("dispid:BarStyle", "15")
    Q_CLASSINFO("dispid:Redraw", "16")
    Q_CLASSINFO("dispid:Information", "-552")
    // The events, numbered apart from the members.
    Q_CLASSINFO("dispid:Click", "1")
    Q_CLASSINFO("dispid:DblClick", "2")
    Q_CLASSINFO("dispid:MouseDown", "3")
    Q_CLASSINFO("dispid:MouseMove", "4")
    Q_CLASSINFO("dispid:MouseUp", "5")
    Q_PROPERTY(QFont Font READ controlFont WRITE setControlFont)
    Q_PROPERTY(int BackColorOriented READ backColorOriented WRITE setBackColorOriented)
    Q_PROPERTY(int BackColor1 READ backColor1 WRITE setBackColor1)
    Q_PROPERTY(int BackColor2 READ backColor2 WRITE setBackColor2)
    Q_PROPERTY(bool UseSystemColor READ useSystemColor WRITE setUseSystemColor)
    Q_PROPERTY(int BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(int ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(int BarColor READ barColor WRITE setBarColor)
    Q_PROPERTY(int BarOutColor READ barOutColor WRITE setBarOutColor)
    Q_PROPERTY(bool BorderBar READ borderBar WRITE setBorderBar)
    Q_PROPERTY(bool BorderBarOut READ borderBarOut WRITE setBorderBarOut)
    Q_PROPERTY(int BarStyle READ barStyle WRITE setBarStyle)

public:
    enum class BordiConstant { None = 0, DeepInset = 1, DeepRaised = 2, ShallowInset = 3, ShallowRaised = 4,
                               Flat1 = 5, Flat2 = 6 };
    Q_ENUM(BordiConstant)
    enum class OrientConstant { Horizontal = 0, Vertical = 1 };
    Q_ENUM(OrientConstant)
    enum class BarStyleConstant { Parallelepipedo = 0, Cilindro = 1 };
    Q_ENUM(BarStyleConstant)

    explicit Velbar(QWidget* parent = nullptr);

    QFont controlFont() const { return font(); }
    int backColorOriented() const { return m_backColorOriented; }
    int backColor1() const { return m_backColor1; }
    int backColor2() const { return m_backColor2; }
    bool useSystemColor() const { return m_useSystemColor; }
    int borderStyle() const { return m_borderStyle; }
    int foreColor() const { return m_foreColor; }
    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    double value() const { return m_value; }
    int barColor() const { return m_barColor; }
    int barOutColor() const { return m_barOutColor; }
    bool borderBar() const { return m_borderBar; }
    bool borderBarOut() const { return m_borderBarOut; }
    int barStyle() const { return m_barStyle; }

    void setControlFont(const QFont& font);
    void setBackColorOriented(int orientation);
    void setBackColor1(int colour);
    void setBackColor2(int colour);
    void setUseSystemColor(bool on);
    void setBorderStyle(int style);
    void setForeColor(int colour);
    void setMinValue(double minimum);
    void setMaxValue(double maximum);
    void setValue(double value);
    void setBarColor(int colour);
    void setBarOutColor(int colour);
    void setBorderBar(bool on);
    void setBorderBarOut(bool on);
    void setBarStyle(int style);

    // Repaints and shows the bar.
    Q_INVOKABLE void Redraw();
    // Shows the about box modally over the control.
    Q_INVOKABLE void Information();

    // The values of a control placed for the first time.
    void InitProperties() override;
    // Takes every entry from the bag as it is (a missing entry is its default),
    // without the rules of the property sets. Stops at the first entry whose stored
    // value cannot be read and returns false; the entries before it stay taken.
    bool ReadProperties(const PropertyBag& bag, ReadFailure& failure) override;
    // The stored entries: those whose value differs from its default.
    void WriteProperties(PropertyBag& bag) const override;

signals:
    // After each assignment of a property, with the property's name.
    void propertyChanged(const QString& name);
    void Click();
    void DblClick();
    // Button: 1 left, 2 right, 4 middle (for MouseMove the buttons held, added up);
    // Shift: 1 Shift, 2 Ctrl, 4 Alt, added up; X and Y in pixels of the surface.
    void MouseDown(short Button, short Shift, float X, float Y);
    void MouseMove(short Button, short Shift, float X, float Y);
    void MouseUp(short Button, short Shift, float X, float Y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The five theme defaults from the palette as it stands.
    void takeThemeDefaults();
    // Draws the whole surface into the persistent image.
    void PaintControl();
    void drawFrame(float width, float height);
    void drawBar(float width, float height);
    // PaintControl, then the image is shown.
    void repaintControl();
    void changed(const char* name);
    QFont ambientFont() const;

    QImage m_surface;
    int m_backColorOriented = 0;
    int m_backColor1 = 0;
    int m_backColor2 = 0;
    bool m_useSystemColor = false;
    int m_borderStyle = 0;
    int m_foreColor = 0;
    double m_minValue = 0;
    double m_maxValue = 0;
    double m_value = 0;
    int m_barColor = 0;
    int m_barOutColor = 0;
    bool m_borderBar = false;
    bool m_borderBarOut = false;
    int m_barStyle = 0;

    // The visual style's colours as the last repaint found them.
    int m_defaultBackColor1 = 0;
    int m_defaultBackColor2 = 0;
    int m_defaultForeColor = 0;
    int m_defaultBarColor = 0;
    int m_defaultBarOutColor = 0;

    // The release that ends a double click raises MouseUp but no Click.
    bool m_doubleClicked = false;
};
