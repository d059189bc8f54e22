/*
 * Decodes the JSON messages of the listen WebSocket into ClientMessage. The "type" member is read
 * first and decides which keys the message may carry; listen and unlisten then share the reading
 * of "id", while auth returns early with its token. Each error names the place of the problem, and
 * MessageId lets the session still tag an error with the listen it concerns.
 */
#include "http/listen_message.h"

#include <string>

#include "http/json_reader.h"
#include "http/query_codec.h"

namespace lyravine::http {
namespace {

Result<docs::ListenTarget> DecodeTarget(const nlohmann::json& json) {
  LV_RETURN_IF_ERROR(CheckObject(json, "target", {"document", "query"}));
  // CheckObject has already limited the keys to document and query, so a size of one means exactly
  // one is present; an empty object or both keys are refused.
  if (json.size() != 1) return ErrorAt("target", "needs exactly one of document and query");
  docs::ListenTarget target;
  if (const nlohmann::json* document = Find(json, "document")) {
    LV_ASSIGN_OR_RETURN(target.document, ReadDocumentPath(*document, "target.document"));
  } else {
    // The size check above means "query" is present here.
    LV_ASSIGN_OR_RETURN(target.query, DecodeQuery(*Find(json, "query"), "target.query"));
  }
  return target;
}

}  // namespace

Result<ClientMessage> ParseClientMessage(const nlohmann::json& message) {
  if (!message.is_object()) return InvalidArgument("a message must be a JSON object");
  const nlohmann::json* type = Find(message, "type");
  if (type == nullptr) return ErrorAt("type", "missing");
  LV_ASSIGN_OR_RETURN(std::string type_name, ReadString(*type, "type"));
  ClientMessage decoded;
  if (type_name == "listen") {
    // decoded.type keeps its default, kListen.
    LV_RETURN_IF_ERROR(CheckObject(message, "message", {"type", "id", "target"}));
  } else if (type_name == "auth") {
    decoded.type = ClientMessage::Type::kAuth;
    LV_RETURN_IF_ERROR(CheckObject(message, "message", {"type", "token"}));
    const nlohmann::json* token = Find(message, "token");
    if (token == nullptr) return ErrorAt("token", "missing");
    // A null token leaves decoded.token empty, which makes the session act for nobody.
    if (token->is_null()) return decoded;
    LV_ASSIGN_OR_RETURN(decoded.token, ReadString(*token, "token"));
    return decoded;
  } else if (type_name == "unlisten") {
    decoded.type = ClientMessage::Type::kUnlisten;
    LV_RETURN_IF_ERROR(CheckObject(message, "message", {"type", "id"}));
  } else {
    // Only the first 40 bytes of an unknown type name are echoed.
    return ErrorAt("type", "unknown message type \"" + type_name.substr(0, 40) + "\"");
  }
  const nlohmann::json* id = Find(message, "id");
  if (id == nullptr) return ErrorAt("id", "missing");
  LV_ASSIGN_OR_RETURN(decoded.id, ReadInteger(*id, "id"));
  if (decoded.type == ClientMessage::Type::kListen) {
    const nlohmann::json* target = Find(message, "target");
    if (target == nullptr) return ErrorAt("target", "missing");
    LV_ASSIGN_OR_RETURN(decoded.target, DecodeTarget(*target));
  }
  return decoded;
}

std::optional<int64_t> MessageId(const nlohmann::json& message) {
  if (!message.is_object()) return std::nullopt;
  const nlohmann::json* id = Find(message, "id");
  if (id == nullptr) return std::nullopt;
  // Any failure gives no id instead of an error, since this only serves error reports.
  Result<int64_t> value = ReadInteger(*id, "id");
  if (!value.ok()) return std::nullopt;
  return *value;
}

}  // namespace lyravine::http
