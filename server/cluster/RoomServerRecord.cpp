/*
 * Turns a room server's record into the JSON kept in the registry and back, and answers whether
 * the server takes a room type. Both directions must agree on the keys host, port, types, load and
 * at.
 */
#include "cluster/RoomServerRecord.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

bool RoomServerRecord::serves(int roomType) const {
    return std::find(roomTypes.begin(), roomTypes.end(), roomType) != roomTypes.end();
}

std::string RoomServerRecord::toJson() const {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("host");
    w.String(host.c_str(), static_cast<rapidjson::SizeType>(host.size()));
    w.Key("port");
    w.Uint(port);
    w.Key("types");
    w.StartArray();
    for (int t : roomTypes) w.Int(t);
    w.EndArray();
    w.Key("load");
    w.Int(load);
    w.Key("at");
    w.Int64(loadAtMs);
    w.EndObject();
    // The buffer dies with this call; the returned string is a copy.
    return buffer.GetString();
}

std::optional<RoomServerRecord> RoomServerRecord::fromJson(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
    const auto host = doc.FindMember("host");
    const auto port = doc.FindMember("port");
    const auto types = doc.FindMember("types");
    const auto load = doc.FindMember("load");
    // Each field is tested for presence before its value is read, as MemberEnd() must not be
    // dereferenced. A port of 0 or 70000 refuses the record, since the cast to 16 bits below would
    // turn 70000 into 4464.
    if (host == doc.MemberEnd() || !host->value.IsString() || host->value.GetStringLength() == 0 ||
        port == doc.MemberEnd() || !port->value.IsUint() || port->value.GetUint() == 0 ||
        port->value.GetUint() > 65535 || types == doc.MemberEnd() || !types->value.IsArray() ||
        load == doc.MemberEnd() || !load->value.IsInt() || load->value.GetInt() < 0) {
        return std::nullopt;
    }
    RoomServerRecord r;
    r.host = host->value.GetString();
    r.port = static_cast<uint16_t>(port->value.GetUint());
    for (const auto& t : types->value.GetArray()) {
        // One entry that is not an integer refuses the whole record, while an empty list is
        // accepted and serves no type.
        if (!t.IsInt()) return std::nullopt;
        r.roomTypes.push_back(t.GetInt());
    }
    r.load = load->value.GetInt();
    // The time is optional: without it the record is still accepted and loadAtMs keeps its
    // default.
    const auto at = doc.FindMember("at");
    if (at != doc.MemberEnd() && at->value.IsInt64()) r.loadAtMs = at->value.GetInt64();
    return r;
}
