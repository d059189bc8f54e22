// Messages a client sends on the /v1/listen WebSocket:
//   {"type": "listen", "id": <integer>, "target": {"document": "path"} | {"query": {...}}}
//   {"type": "unlisten", "id": <integer>}
//   {"type": "auth", "token": "<ID token>" | null}   (who the later listens act for)
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/status.h"
#include "docs/database.h"

namespace lyravine::http {

struct ClientMessage {
  enum class Type { kListen, kUnlisten, kAuth };
  Type type = Type::kListen;
  int64_t id = 0;                    // kListen and kUnlisten
  docs::ListenTarget target;         // kListen only
  std::optional<std::string> token;  // kAuth: the ID token, empty to act as nobody
};

// Decodes one message; invalid-argument names the offending place.
Result<ClientMessage> ParseClientMessage(const nlohmann::json& message);

// The message's "id" when it is an integer, so that an error about a bad message can still
// name the listen it was about.
std::optional<int64_t> MessageId(const nlohmann::json& message);

}  // namespace lyravine::http
