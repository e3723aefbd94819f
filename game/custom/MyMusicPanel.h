#pragma once
// "My music": the title's list of the player's own songs. It lists what the music folders
// hold (a file that cannot be played greyed, with the reason), a page at a time; a pick
// measures the song the first time (the ring turns and counts while it does), then makes it
// the selected song, in its theme, and closes the lists.
#include <string>
#include <vector>

#include "game/PlatformTypes.h"
#include "game/custom/CustomSongs.h"
#include "game/ui/UIButton.h"
#include "platform/core/Component.h"

namespace game {

class PanelAnimator;

class MyMusicPanel : public platform::Component {
  public:
    static constexpr const char* InKey = "UI_MyMusic_In";
    static constexpr const char* OutKey = "UI_MyMusic_Out";
    static constexpr int kRows = 8;
    static inline Ref<MyMusicPanel> Instance;

    struct Row {
        Ref<platform::TextMesh> name, detail;
        Ref<platform::SpriteRenderer> back;
    };
    Ref<PanelAnimator> animator;
    std::vector<Row> rows;
    Ref<platform::TextMesh> status;
    Ref<platform::TextMesh> pageText;
    std::vector<Ref<platform::TextMesh>> pageArrows;  // shown only when there are pages to turn
    Ref<platform::GameObject> ring;
    int page = 0;

    void Open();
    void Close();
    void Pick(int row);
    // Makes the song the selected one, in its theme, and closes the lists.
    static void Choose(const CustomSongEntry& entry, const CustomSongLook& look);
    void TurnPage(int by);
    bool isOpen() const { return open_; }
    // The row's entry index on the current page, or -1.
    int EntryAt(int row) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void Refresh();
    bool open_ = false;
    bool scanning_ = false;
    int measuring_ = -1;  // entry index being measured
    std::string lastError_;
    int lastErrorEntry_ = -1;
};

}  // namespace game
