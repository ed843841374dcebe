#pragma once
// The JSON library itself, for the files that build or walk JSON (most code only names
// engine::Json through fields.h), and value-returning forms of the field codecs.
//
//   engine::Json j = engine::WriteField(transform.LocalPosition());   // [x, y, z]
//   engine::Json record = engine::WriteReflected(saveRecord);
#include <nlohmann/json.hpp>

#include "engine/content/fields.h"

namespace engine {

template <class T>
Json WriteField(const T& value) {
    Json j;
    FieldCodec<T>::Write(value, j);
    return j;
}

template <Reflectable T>
Json WriteReflected(const T& value) {
    Json j = Json::object();
    WriteReflected(value, j);
    return j;
}

}  // namespace engine
