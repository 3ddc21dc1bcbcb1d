#include "effects/create_effect.h"

#include "effects/photo_zoom_effect.h"

std::unique_ptr<Effect> createEffect(int index, Scene* scene) {
    if (index != 0) {
        return nullptr;
    }
    return std::make_unique<PhotoZoomEffect>(scene);
}
