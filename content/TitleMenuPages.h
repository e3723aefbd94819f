#pragma once
// The title screen's menu pages, placed on page objects the UI template has made (each with
// its UILayerTag): the options entry and the EPIC entry on the title page (0), the options
// page (1), the delete-data confirmation (2) and the EPIC badge page (4). The caller sets the
// "UI" layer on the whole hierarchy afterwards.
namespace platform {
class Transform;
}

namespace content {

void BuildTitleMenuPages(platform::Transform* page0, platform::Transform* page1,
                         platform::Transform* page2, platform::Transform* page4);
// The sound-sync page (3), opened from the options page.
void BuildCalibrationPage(platform::Transform* page3);

}  // namespace content
