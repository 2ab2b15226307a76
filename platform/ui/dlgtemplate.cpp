/*
 * Works out what the window layer needs from template data. It computes a control's full style
 * from its kind and notes that style on its widget. It measures the dialog base units of a
 * template's mapped font at 96 pixels per inch. Those units then scale dialog-unit rectangles and
 * sizes to pixels, each value rounded to the nearest pixel on its own.
 */
#include "platform/ui/dlgtemplate.h"

#include "platform/gdi/fontengine.h"
#include "platform/ui/button.h"

#include <QFont>
#include <QFontMetrics>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace {

// A screen counts 96 pixels per inch.
constexpr int kScreenDpi = 96;

// Where a widget keeps the style it was made with.
constexpr const char* kStyleProperty = "staffwrightStyle";

// a * b / c rounded to the nearest, as dialog units have always been rounded.
int MulDiv(int a, int b, int c) {
    // std::lround rounds halves away from zero, so MulDiv(3, 6, 4) = 4.5 gives 5 and MulDiv(-3, 6,
    // 4) gives -5.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

}  // namespace

DWORD DialogItemStyle(const DialogItem& item) {
    // Every control is a visible child. For a check box or radio button, an auto type is added
    // only when the template gave no button type (type bits equal to BS_PUSHBUTTON); a type
    // already given is kept. A radio button gets no WS_TABSTOP here, and a group box's type is
    // replaced outright.
    DWORD style = item.style | WS_CHILD | WS_VISIBLE;
    switch (item.kind) {
    case DialogControlKind::Push:
        style |= WS_TABSTOP;
        break;
    case DialogControlKind::Check:
        style |= WS_TABSTOP;
        if ((style & BS_TYPEMASK) == BS_PUSHBUTTON)
            style |= BS_AUTOCHECKBOX;
        break;
    case DialogControlKind::Radio:
        if ((style & BS_TYPEMASK) == BS_PUSHBUTTON)
            style |= BS_AUTORADIOBUTTON;
        break;
    case DialogControlKind::Group:
        style = (style & ~BS_TYPEMASK) | BS_GROUPBOX;
        break;
    case DialogControlKind::Edit:
    case DialogControlKind::Combo:
    case DialogControlKind::ListBox:
    case DialogControlKind::ListView:
    case DialogControlKind::Tree:
    case DialogControlKind::Slider:
        style |= WS_TABSTOP;
        break;
    default:
        break;
    }
    return style;
}

DWORD GetWidgetStyle(const QWidget* widget) {
    // A widget with no style noted has an empty property, whose toUInt answers 0.
    return widget ? widget->property(kStyleProperty).toUInt() : 0;
}

void SetWidgetStyle(QWidget* widget, DWORD dwStyle) {
    if (widget)
        widget->setProperty(kStyleProperty, static_cast<unsigned>(dwStyle));
}

const DialogTemplate* FindDialogTemplate(unsigned id) {
    return FindRecordResource<DialogTemplate>(RT_DIALOG, id);
}

std::string MapDialogFace(const std::string& face) { return MapFaceName(face); }

QFont MakeDialogFont(const DialogFont& font) {
    QFont qfont(QString::fromStdString(MapDialogFace(font.face)));
    // Points to pixels as the system rounds them (8 points are 11 pixels).
    qfont.setPixelSize(std::max(1, MulDiv(font.pointSize, kScreenDpi, 72)));
    return qfont;
}

CDialogUnits::CDialogUnits(const DialogFont& font) {
    const QFontMetricsF metrics(MakeDialogFont(font));
    const int letters = static_cast<int>(std::lround(
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))));
    // letters / 26 is twice the average width, so adding 1 and halving rounds half up: 52 letters
    // 312 pixels wide give 312 / 26 = 12, then (12 + 1) / 2 = 6.
    m_baseX = (letters / 26 + 1) / 2;
    // Ascent and descent each rounded up to whole pixels, as the system measures a font's height.
    m_baseY = static_cast<int>(std::ceil(metrics.ascent())) + static_cast<int>(std::ceil(metrics.descent()));
}

LONG GetDialogBaseUnits() {
    // Measures DialogFont's default face and size each time it is called.
    const CDialogUnits units{DialogFont{}};
    // Each unit is cut to 16 bits by the WORD casts before packing.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(units.GetBaseX()), static_cast<WORD>(units.GetBaseY())));
}

CRect CDialogUnits::MapDialogRect(const DialogRect& rect) const {
    // Origin and size become edges before mapping, so each edge rounds on its own: with base X 6,
    // x = 1 and cx = 1 map to left 2 and right 3, one pixel wide, where mapping cx alone would
    // give 2.
    RECT mapped{rect.x, rect.y, rect.x + rect.cx, rect.y + rect.cy};
    MapDialogRect(&mapped);
    return mapped;
}

void CDialogUnits::MapDialogRect(RECT* rect) const {
    // A null rectangle is left alone.
    if (!rect)
        return;
    rect->left = MulDiv(rect->left, m_baseX, 4);
    rect->right = MulDiv(rect->right, m_baseX, 4);
    rect->top = MulDiv(rect->top, m_baseY, 8);
    rect->bottom = MulDiv(rect->bottom, m_baseY, 8);
}

CSize CDialogUnits::MapDialogSize(SIZE size) const {
    // Unlike MapDialogRect, a size is scaled directly with no edges, so it can differ by a pixel
    // from the width of a mapped rectangle.
    return {MulDiv(size.cx, m_baseX, 4), MulDiv(size.cy, m_baseY, 8)};
}
