#pragma once
// The audio formats a request can be asked to decode a download as.
namespace QuokilGames {

enum class AudioType : int { UNKNOWN = 0, WAV = 20, MPEG = 13, OGGVORBIS = 14, AIFF = 2 };

}  // namespace QuokilGames
