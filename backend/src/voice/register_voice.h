// The voice area: the party voice relay at /v1/voice.
#pragma once

#include "core/status.h"
#include "http/feature_context.h"

namespace lyravine::voice {

Status RegisterVoice(http::FeatureContext& context);

}  // namespace lyravine::voice
