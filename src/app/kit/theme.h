#pragma once

// The look of every screen, in one place: the palette, the type scale and the
// application-wide style sheet. Widgets never set colours of their own; they
// take a role (`setRole(label, Role::Muted)`) and the style sheet draws it.

#include <QColor>
#include <QString>

class QApplication;
class QMenu;
class QWidget;

namespace geno::app {

namespace palette {
inline constexpr const char* kInk = "#1f2937";
inline constexpr const char* kInkSoft = "#64748b";
inline constexpr const char* kInkFaint = "#cbd5e1";  // a control that cannot be used now
inline constexpr const char* kBorder = "#e2e8f0";
inline constexpr const char* kPage = "#f6f7f9";
inline constexpr const char* kSurface = "#ffffff";
inline constexpr const char* kShade = "#f8fafc";
inline constexpr const char* kAccent = "#2f6f62";
inline constexpr const char* kAccentSoft = "#e6f2ee";
inline constexpr const char* kDanger = "#9b2c2c";
inline constexpr const char* kDangerSoft = "#fbeaea";
inline constexpr const char* kDangerBorder = "#efc9c9";
inline constexpr const char* kSuccess = "#15803d";
inline constexpr const char* kWarning = "#8a5a16";
inline constexpr const char* kWarningSoft = "#fdf6e9";
inline constexpr const char* kWarningBorder = "#efd9b4";
inline constexpr const char* kBackdrop = "rgba(15, 23, 42, 0.55)";
}  // namespace palette

// What a widget is, for the style sheet.
enum class Role {
  Brand,        // "Vardelune" in small capitals
  Title,        // screen title
  Heading,      // section heading
  Body,         // ordinary paragraph
  Muted,        // grey explanatory text
  Small,        // small grey print
  Error,        // error line
  Success,      // green confirmation
  Warning,      // amber advice
  Primary,      // the main button of a form
  Secondary,    // an ordinary button
  Quiet,        // a flat button in a header
  Link,         // a button drawn as a link
  DangerButton, // a destructive button
  Card,         // a white bordered box
  Section,      // a lightly shaded bordered box (settings)
  DangerFrame,  // a box framed in the danger colour
  Pill,         // the small "100 % local" capsule
  Mono,         // code in a monospace box
  FieldLabel,   // the caption above a form control
  WarningFrame, // a box framed in the warning colour
};

void setRole(QWidget* widget, Role role);

// A heading inside a menu, in small grey letters, that the keyboard passes
// over: the style draws QMenu's own sections as bare lines, without their text.
void addMenuHeading(QMenu* menu, const QString& title);

// The style sheet and font of the whole program.
void applyTheme(QApplication& application);
QString styleSheet();

// The strength meter's colours by score.
QColor strengthColour(int score);

}  // namespace geno::app
