/*
 * Shows a paged list over CustomSongs::entries and runs two jobs that are started here and polled
 * in Update: a folder scan and the measuring of one picked song. Open starts a scan, Pick starts a
 * measure, Update collects either result, and Refresh redraws the whole panel from the current
 * state. scanning_ and measuring_ tell which job is running; while one is, picks are ignored. A
 * measured song goes to Choose, which activates it and closes the panel.
 */
#include "game/custom/MyMusicPanel.h"

#include <algorithm>
#include <filesystem>

#include "game/custom/CustomSongs.h"
#include "game/general/AssetHolder.h"
#include "game/music/Music.h"
#include "game/title/PanelAnimator.h"
#include "game/title/SongSelec.h"
#include "game/title/SongSwitcher.h"
#include "game/title/TitleCam.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"

namespace game {

using namespace platform;

namespace {

std::string T(const char* key) {
    return AssetHolder::GetTextValue(key);
}

// A row shows one line of each; long names are cut with an ellipsis rather than run off.
std::string Fit(const std::string& s, size_t chars) {
    size_t count = 0, i = 0;
    for (; i < s.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so counting the others counts
        // characters and the cut never splits one. With chars = 3, "abcd" stops at its fourth
        // character and gives "abc...", while "abc" reaches the end and comes back whole.
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (count == chars) return s.substr(0, i) + "...";
            ++count;
        }
    }
    return s;
}

constexpr Color kPlayable{1, 1, 1, 1};
constexpr Color kGrey{1, 1, 1, 0.35f};

}  // namespace

void MyMusicPanel::Awake() {
    Instance = this;
}

void MyMusicPanel::OnDestroy() {
    // A newer panel may already have taken Instance; clearing it then would leave that panel
    // unreachable.
    if (Instance == this) Instance = nullptr;
}

int MyMusicPanel::EntryAt(int row) const {
    // With 8 rows to a page, row 2 of page 1 is entry 10; in a list of 10 entries that is past the
    // end, so the row counts as empty.
    const int i = page * kRows + row;
    return row >= 0 && row < kRows && i < static_cast<int>(CustomSongs::entries.size()) ? i : -1;
}

void MyMusicPanel::Open() {
    if (PanelAnimator* a = animator) {
        a->gameObject()->SetActive(true);
        a->Play(InKey);
    }
    open_ = true;
    // It takes the song list's place, and gives it back on closing.
    if (SongSelec* songs = SongSelec::Instance) songs->OnSongListClose();
    // Read afresh at every opening: files come and go while the game runs.
    CustomSongs::BeginScan();
    // Set before Refresh, which then blanks the rows and shows the looking text instead of the
    // previous list.
    scanning_ = true;
    Refresh();
}

// The closing animation plays only from the open state, so a second Close does not replay it. A
// measure under way is not cancelled here.
void MyMusicPanel::Close() {
    if (open_)
        if (PanelAnimator* a = animator) a->Play(OutKey);
    open_ = false;
}

void MyMusicPanel::TurnPage(int by) {
    // Rounds up: 17 entries make (17 + 7) / 8 = 3 pages. An empty list still counts as one page,
    // because clamp needs an upper bound that is not below the lower.
    const int pages =
        std::max(1, (static_cast<int>(CustomSongs::entries.size()) + kRows - 1) / kRows);
    page = std::clamp(page + by, 0, pages - 1);
    Refresh();
}

void MyMusicPanel::Pick(int row) {
    const int i = EntryAt(row);
    // measuring_ holds a single index, and Update drops it when a scan completes, so a pick has to
    // wait for both jobs to end.
    if (i < 0 || scanning_ || measuring_ >= 0 || CustomSongs::scriptedChoices) return;
    CustomSongEntry& e = CustomSongs::entries[static_cast<size_t>(i)];
    if (!e.playable) return;
    std::error_code ec;
    // The error_code overload returns false on a failed lookup instead of throwing, so a path that
    // cannot be examined is treated as gone too.
    if (!std::filesystem::exists(e.path, ec)) {
        // Gone since the list was read: say so, and read the folders again.
        e.playable = false;
        e.problem = T("MyMusic.Gone");
        CustomSongs::BeginScan();
        scanning_ = true;
        Refresh();
        return;
    }
    if (CustomSongs::BeginMeasure(e)) measuring_ = i;
    lastErrorEntry_ = -1;
    Refresh();
}

void MyMusicPanel::Update() {
    if (scanning_ && CustomSongs::ScanReady()) {
        scanning_ = false;
        // An index taken from the old list could name another song in the new one, or none.
        measuring_ = -1;
        // Turning by zero keeps the page but clamps it, in case the new list is shorter, and
        // redraws.
        TurnPage(0);
    }
    if (measuring_ >= 0) {
        std::optional<CustomSongLook> look;
        std::string error;
        if (CustomSongs::MeasureReady(look, error)) {
            const int i = measuring_;
            measuring_ = -1;
            // The index was taken when the measure began, so it is checked again against the list
            // as it is now.
            if (i < static_cast<int>(CustomSongs::entries.size())) {
                CustomSongEntry& e = CustomSongs::entries[static_cast<size_t>(i)];
                if (look) {
                    Choose(e, *look);
                } else {
                    // The body did not decode where the header did: damaged past its start.
                    e.playable = false;
                    e.problem = AssetHolder::GetTextValue("MyMusic.Damaged");
                }
            }
        }
    }
    // Redrawing every frame keeps the measuring percentage moving.
    if (open_ || measuring_ >= 0) Refresh();
}

void MyMusicPanel::Refresh() {
    const auto& entries = CustomSongs::entries;
    if (TextMesh* s = status) {
        if (scanning_)
            s->text = T("MyMusic.Looking");
        else if (entries.empty())
            s->text = T("MyMusic.Empty");
        else
            s->text = " ";
    }
    const int pages = std::max(1, (static_cast<int>(entries.size()) + kRows - 1) / kRows);
    if (TextMesh* p = pageText)
        p->text = pages > 1 ? std::to_string(page + 1) + " / " + std::to_string(pages) : " ";
    // With a single page the arrows are only made transparent, not deactivated; a press on one
    // still does no harm, since TurnPage clamps to page 0.
    for (auto& arrow : pageArrows)
        if (TextMesh* a = arrow) a->color = Color(1, 1, 1, pages > 1 ? 0.9f : 0.0f);
    if (GameObject* r = ring) r->SetActive(measuring_ >= 0);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const Row& r = rows[static_cast<size_t>(row)];
        // During a scan every row is treated as empty, so no entry of the old list is shown.
        const int i = scanning_ ? -1 : EntryAt(row);
        TextMesh* name = r.name;
        TextMesh* detail = r.detail;
        if (i < 0) {
            if (name) name->text = " ";
            if (detail) detail->text = " ";
            if (SpriteRenderer* b = r.back) b->SetEnabled(false);
            continue;
        }
        const CustomSongEntry& e = entries[static_cast<size_t>(i)];
        std::string line;
        if (i == measuring_) {
            line = T("MyMusic.Measuring") + " " +
                   std::to_string(static_cast<int>(CustomSongs::MeasureProgress() * 100.0f)) + " %";
        } else if (!e.playable) {
            line = e.problem;
        } else {
            // A titled song shows its artist, or its file name when the artist is unknown; an
            // untitled one leaves this part empty. The best score follows after two spaces, or
            // stands alone if nothing precedes it.
            line = e.title.empty() ? std::string() : (e.artist.empty() ? e.fileName : e.artist);
            if (const int best = CustomSongs::BestOf(e.hash); best > 0)
                line += (line.empty() ? "" : "  ") + T("MyMusic.Best") + " " + std::to_string(best);
        }
        if (name) {
            name->text = Fit(e.Name(), 30);
            name->color = e.playable ? kPlayable : kGrey;
        }
        if (detail) {
            detail->text = line.empty() ? " " : Fit(line, 48);
            detail->color = e.playable ? Color(1, 1, 1, 0.6f) : Color(1, 0.6f, 0.55f, 0.6f);
        }
        if (SpriteRenderer* b = r.back) {
            b->SetEnabled(true);
            // The empty-hash test keeps an entry without a hash from matching an active song that
            // has none either.
            const bool chosen =
                CustomSongs::active && CustomSongs::active->entry.hash == e.hash && !e.hash.empty();
            b->color = chosen ? Color(1, 1, 1, 0.18f) : Color(1, 1, 1, e.playable ? 0.07f : 0.03f);
        }
    }
}

// Static and null-checked, so a song can be chosen with no panel or switcher present.
void MyMusicPanel::Choose(const CustomSongEntry& entry, const CustomSongLook& look) {
    CustomSongs::Activate(entry, look);
    if (SongSwitcher* sw = SongSwitcher::instance) sw->SwitchSong();
    if (MyMusicPanel* panel = Instance) panel->Close();
}

}  // namespace game
