#!/usr/bin/python3
"""Builds a tiny voice folder in the layout of a VITS model for sherpa-onnx.

The graph has the inputs, output and metadata of a real VITS export, but
instead of speech it plays one tone per input token, each of
SAMPLES_PER_TOKEN * length_scale samples at 200 + 10 * id Hz: the length of
the audio follows the text and the rate, and every token is heard. With it
the loading and speaking code runs end to end without a real model, which
cannot be downloaded where the tests run.

usage: make_tiny_voice.py FOLDER [--language Chinese|English] [--weights-mb N]
                         [--ir-version N] [--opset N]

--weights-mb N adds N MiB of weights (zeros, whose maximum is added to the
output), so that loading the model takes the memory and the time of a real
one of that size. --ir-version N and --opset N stamp the file with another IR
version or operator set, as a model exported for a newer runtime is.
"""
import argparse
import math
import os

import onnx
from onnx import TensorProto, helper

SAMPLE_RATE = 16000
SAMPLES_PER_TOKEN = 800  # 50 ms a token at length_scale 1

# Characters the tiny lexicon knows: enough for the test sentences.
CHINESE_WORDS = "你好世界中国人我们是的一二三四五六七八九十零百千万年月日点分今天很高兴见到这那有在了不来去说读文本语音测试句子北京上海春夏秋冬东南西大小多少"
ENGLISH_WORDS = ["hello", "world", "this", "is", "a", "test", "one", "two", "three", "voice", "sentence", "good", "morning"]
PHONES = ["p%d" % i for i in range(24)]


def build_tokens(language):
    # sherpa-onnx's lexicon front end looks these up by name: sil and eos
    # (Chinese), the blank (other languages), and every punctuation mark the
    # metadata declares.
    specials = ["_", " ", "sil", "eos", "sp", "#0"]
    punctuation = [",", ".", "!", "?", ";", ":", "，", "。", "！", "？", "；", "：", "、", "“", "”"]
    tokens = specials + punctuation + PHONES
    return tokens, punctuation


def build_lexicon(language):
    lines = []
    words = list(CHINESE_WORDS) if language == "Chinese" else ENGLISH_WORDS
    for i, w in enumerate(words):
        lines.append("%s %s %s" % (w, PHONES[i % len(PHONES)], PHONES[(i * 7 + 3) % len(PHONES)]))
    return lines


def build_model(language, punctuation, weights_mb=0):
    x = helper.make_tensor_value_info("x", TensorProto.INT64, [1, "N"])
    x_length = helper.make_tensor_value_info("x_length", TensorProto.INT64, [1])
    noise_scale = helper.make_tensor_value_info("noise_scale", TensorProto.FLOAT, [1])
    length_scale = helper.make_tensor_value_info("length_scale", TensorProto.FLOAT, [1])
    noise_scale_w = helper.make_tensor_value_info("noise_scale_w", TensorProto.FLOAT, [1])
    y = helper.make_tensor_value_info("y", TensorProto.FLOAT, [1, 1, "T"])

    def const(name, dtype, values, dims):
        return helper.make_node("Constant", [], [name], value=helper.make_tensor(name + "_v", dtype, dims, values))

    step = 2 * math.pi / SAMPLE_RATE
    nodes = [
        const("axes_last", TensorProto.INT64, [2], [1]),
        const("per_token", TensorProto.FLOAT, [float(SAMPLES_PER_TOKEN)], [1]),
        const("ones_prefix", TensorProto.INT64, [1, 1], [2]),
        const("out_shape", TensorProto.INT64, [1, 1, -1], [3]),
        const("hz_per_id", TensorProto.FLOAT, [10.0 * step], [1]),
        const("hz_base", TensorProto.FLOAT, [200.0 * step], [1]),
        const("zero", TensorProto.FLOAT, [0.0], [1]),
        const("one", TensorProto.FLOAT, [1.0], [1]),
        const("amplitude", TensorProto.FLOAT, [0.5], [1]),
        const("cum_axis", TensorProto.INT64, [2], []),
        # samples per token = round(SAMPLES_PER_TOKEN * length_scale)
        helper.make_node("Mul", ["length_scale", "per_token"], ["repeat_f"]),
        helper.make_node("Round", ["repeat_f"], ["repeat_r"]),
        helper.make_node("Cast", ["repeat_r"], ["repeat"], to=TensorProto.INT64),
        helper.make_node("Concat", ["ones_prefix", "repeat"], ["repeats"], axis=0),
        # token ids [1, N] -> [1, N, 1] -> [1, N, repeat] -> [1, 1, N * repeat]
        helper.make_node("Cast", ["x"], ["ids"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["ids", "axes_last"], ["ids3"]),
        helper.make_node("Tile", ["ids3", "repeats"], ["tiled"]),
        helper.make_node("Reshape", ["tiled", "out_shape"], ["per_sample_id"]),
        # sample index t = 1, 2, 3, ... along the output
        helper.make_node("Mul", ["per_sample_id", "zero"], ["zeros"]),
        helper.make_node("Add", ["zeros", "one"], ["ones"]),
        helper.make_node("CumSum", ["ones", "cum_axis"], ["t"]),
        # y = 0.5 sin(t * 2 pi (200 + 10 id) / rate)
        helper.make_node("Mul", ["per_sample_id", "hz_per_id"], ["w_id"]),
        helper.make_node("Add", ["w_id", "hz_base"], ["w"]),
        helper.make_node("Mul", ["t", "w"], ["phase"]),
        helper.make_node("Sin", ["phase"], ["wave"]),
        helper.make_node("Mul", ["wave", "amplitude"], ["y" if not weights_mb else "tone"]),
    ]
    initializers = []
    if weights_mb:
        count = weights_mb * 1024 * 1024 // 4
        initializers.append(helper.make_tensor("weights", TensorProto.FLOAT, [count], bytes(count * 4), raw=True))
        nodes += [
            helper.make_node("ReduceMax", ["weights"], ["weights_max"], keepdims=1),
            helper.make_node("Add", ["tone", "weights_max"], ["y"]),
        ]
    graph = helper.make_graph(nodes, "tiny_vits", [x, x_length, noise_scale, length_scale, noise_scale_w], [y],
                              initializer=initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)], producer_name="vexlora-tests")
    model.ir_version = 7
    meta = {
        "model_type": "vits",
        "comment": "icefall",
        "language": language,
        "sample_rate": str(SAMPLE_RATE),
        "add_blank": "0",
        "n_speakers": "1",
        "punctuation": " ".join(punctuation),
    }
    for k, v in meta.items():
        entry = model.metadata_props.add()
        entry.key = k
        entry.value = v
    if not weights_mb:  # the checker refuses protobufs over 2 GB and takes long on large ones
        onnx.checker.check_model(model)
    return model


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--language", default="Chinese")
    parser.add_argument("--weights-mb", type=int, default=0)
    parser.add_argument("--ir-version", type=int, default=0)
    parser.add_argument("--opset", type=int, default=0)
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    tokens, punctuation = build_tokens(args.language)
    with open(os.path.join(args.folder, "tokens.txt"), "w", encoding="utf-8") as f:
        for i, t in enumerate(tokens):
            f.write("%s %d\n" % (t, i))
    with open(os.path.join(args.folder, "lexicon.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(build_lexicon(args.language)) + "\n")
    model = build_model(args.language, punctuation, args.weights_mb)
    if args.ir_version:
        model.ir_version = args.ir_version
    if args.opset:
        model.opset_import[0].version = args.opset
    onnx.save(model, os.path.join(args.folder, "model.onnx"))


if __name__ == "__main__":
    main()
