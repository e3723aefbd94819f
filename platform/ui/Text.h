#pragma once
// Text: a graphic that shows a line of text. Its mesh holds one quad per visible character,
// laid out on a fixed advance of fontSize x 0.6 (a data-level stand-in for the glyph metrics,
// which the canvas renderer applies when it draws), aligned within the rectangle.
#include <string>

#include "platform/render/TextAnchor.h"
#include "platform/ui/Graphic.h"

namespace platform::ui {

using platform::TextAnchor;

class Text : public Graphic {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string t);
    int fontSize() const { return fontSize_; }
    void SetFontSize(int size);
    TextAnchor alignment = TextAnchor::MiddleCenter;

    // Characters of the text (UTF-8 decoded), without spaces: one quad each.
    static int VisibleCharacters(const std::string& text);

  protected:
    void OnPopulateMesh(VertexHelper& vh) override;

  private:
    std::string text_;
    int fontSize_ = 14;
};

}  // namespace platform::ui
