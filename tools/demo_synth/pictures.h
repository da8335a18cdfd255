// Pictures of the demo installation: the window background, the buttons,
// the start-up picture, one picture per ambience and the window icons.
#pragma once

#include <string>
#include <vector>

namespace qdemo {

// Writes everything under <outDir>/images/. `ambienceKeys` names the
// ambience pictures to draw (images/<key>.jpg).
void writePictures(const std::string& outDir, const std::vector<std::string>& ambienceKeys);

}  // namespace qdemo
