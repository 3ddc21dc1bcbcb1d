// Makes the scene's effect by index: 0 is the photo zoom; any other index makes nothing.
#pragma once

#include <memory>

#include "scene/effect.h"

std::unique_ptr<Effect> createEffect(int index, Scene* scene);
