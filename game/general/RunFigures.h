#pragma once
// What the game reports in --stats: the finished runs, the score on the board, the best score,
// the beat colour switches and the player's own songs. Each is a field the engine's figures
// collect at the end of a run; the runner writes them as they come.
namespace game {

// Registers the game's fields with platform::Stats (once is enough; again does no harm).
void ReportRunFigures();

}  // namespace game
