#!/usr/bin/python3
"""Makes the polyphone model's weights (PolyphoneWeights.cpp) from public data.

The model is a one-layer bidirectional LSTM over the characters of a
sentence with two dense layers on the state at the polyphone; its output is
limited to the character's own readings. It starts from the weights
published with the g2pM package (Apache-2.0, trained on the CPP benchmark's
train split) and is fine-tuned on nine tenths of the benchmark's dev split
and on the words of the engine's lexicon; the other tenth of the dev split
decides whether the fine-tuned weights are kept. The
benchmark's test split is never read: it is kept for measuring.

The benchmark's sentences are encyclopedia prose, and a model trained on them
learns that prose's habits (教 jiào, 得 dé, 为 wéi), which everyday speech does
not share. So the engine trusts it only with the characters that
select_characters.sh finds it improves (see there).

Inputs (no network needed):
  a checkout of github.com/kakaobrain/g2pM at 170526efad0a3ef9b55a9ad4579f73218f9be06c
    g2pM/np_ckpt.pkl, char2idx.pkl, class2idx.pkl, digest_cedict.pkl
    data/dev.sent, data/dev.lb

Usage (Debian 12: apt-get install python3-torch python3-numpy):
  nice -n 15 /usr/bin/python3 train_polyphone_model.py G2PM_CHECKOUT REPOSITORY
writes REPOSITORY/speech/engine/mandarin/polyphone/PolyphoneWeights.cpp.
Deterministic: one thread, fixed seeds, the split by line number.
"""
import pickle
import random
import re
import sys
from pathlib import Path

import numpy as np
import torch
from torch import nn

MARK = "\u2581"  # the dev split's marks around the labelled character
PAD, UNK, BOS, EOS = "<PAD>", "<UNK>", "\uc2dc", "\ub05d"
EPOCHS = 2
LEARNING_RATE = 3e-4
BATCH = 32
LEXICON_MIN_FREQUENCY = 20  # words of the lexicon at least this frequent are examples


class Model(nn.Module):
    def __init__(self, vocabulary, classes):
        super().__init__()
        self.embedding = nn.Embedding(vocabulary, 64, padding_idx=0)
        self.lstm = nn.LSTM(64, 32, batch_first=True, bidirectional=True)
        self.logit_layer = nn.Sequential(nn.Linear(64, 32), nn.ReLU(), nn.Linear(32, classes))

    def forward(self, ids, lengths, at):
        packed = nn.utils.rnn.pack_padded_sequence(self.embedding(ids), lengths, batch_first=True,
                                                   enforce_sorted=False)
        out, _ = self.lstm(packed)
        out, _ = nn.utils.rnn.pad_packed_sequence(out, batch_first=True)
        return self.logit_layer(out[torch.arange(len(at)), at])


def load(path):
    with open(path, "rb") as f:
        return pickle.load(f)


def examples(sent_path, label_path, char2idx, class2idx):
    """(character ids with BOS/EOS, position of the polyphone, its character, its class)."""
    out = []
    sents = sent_path.read_text(encoding="utf-8").splitlines()
    labels = label_path.read_text(encoding="utf-8").splitlines()
    assert len(sents) == len(labels)
    for sent, label in zip(sents, labels):
        at = sent.index(MARK)
        char = sent[at + 1]
        text = sent.replace(MARK, "")
        ids = [char2idx[BOS]] + [char2idx.get(c, char2idx[UNK]) for c in text] + [char2idx[EOS]]
        out.append((ids, at + 1, char, class2idx[label]))
    return out


def lexicon_examples(repository, char2idx, class2idx, candidates):
    """The lexicon's words as short labelled examples of everyday usage.

    The lexicon (jieba's words read by pinyin-pro, both public) holds each
    polyphone in thousands of common words; a word read alone shows the model
    the neighbours that choose a reading (藏起 cáng, 宝藏 zàng), which the
    encyclopedia sentences of the benchmark cover unevenly."""
    source = (repository / "speech/engine/mandarin/LexiconData.cpp").read_text(encoding="utf-8")
    defaults = {}
    table = source[source.index("const char kCharacterDefaults"):source.index("const char kPinyinSyllables")]
    for syllable, chars in re.findall(r'"([a-z]+[1-5])\\t([^"\\]*)\\n"', table):
        for c in chars:
            defaults[c] = syllable
    words = source[source.index("const char kLexiconWords"):source.index("const char kCharacterDefaults")]
    out = []
    for word, frequency, syllables in re.findall(r'"([^"\\]+)\\t(\d+)\\t[a-z]+(?:\\t([^"\\]*))?\\n"', words):
        if len(word) < 2 or int(frequency) < LEXICON_MIN_FREQUENCY:
            continue
        readings = syllables.split(" ") if syllables else [defaults.get(c, "") for c in word]
        if len(readings) != len(word):
            continue
        ids = [char2idx[BOS]] + [char2idx.get(c, char2idx[UNK]) for c in word] + [char2idx[EOS]]
        for i, c in enumerate(word):
            label = readings[i].replace("v", "u:")
            if c in candidates and label in class2idx and class2idx[label] in candidates[c]:
                out.append((ids, i + 1, c, class2idx[label]))
    return out


def candidate_mask(chars, candidates, classes):
    mask = torch.full((len(chars), classes), float("-inf"))
    for row, c in enumerate(chars):
        for k in candidates.get(c, range(classes)):
            mask[row, k] = 0
    return mask


def batches(data, size):
    for i in range(0, len(data), size):
        part = data[i:i + size]
        longest = max(len(e[0]) for e in part)
        ids = torch.tensor([e[0] + [0] * (longest - len(e[0])) for e in part])
        yield part, ids, torch.tensor([len(e[0]) for e in part]), torch.tensor([e[1] for e in part])


def accuracy(model, data, candidates, classes):
    model.eval()
    right = 0
    with torch.no_grad():
        for part, ids, lengths, at in batches(data, 256):
            logits = model(ids, lengths, at) + candidate_mask([e[2] for e in part], candidates, classes)
            right += sum(int(p == e[3]) for p, e in zip(logits.argmax(1).tolist(), part))
    return right / len(data)


def quantize_rows(matrix):
    """Rows as int8 with a scale each: a quarter of the size, the same readings."""
    scale = np.maximum(np.abs(matrix).max(axis=1), 1e-8) / 127.0
    return np.round(matrix / scale[:, None]).astype(np.int8), scale.astype(np.float32)


def c_floats(values):
    return ",".join(f"{float(v):.9g}f" for v in np.asarray(values).ravel())


def c_ints(values):
    return ",".join(str(int(v)) for v in np.asarray(values).ravel())


def write_weights(path, model, char2idx, class2idx, candidates):
    sd = {k: v.detach().numpy() for k, v in model.state_dict().items()}
    codes, scales = quantize_rows(sd["embedding.weight"])
    vocabulary = sorted((ord(c), i) for c, i in char2idx.items() if len(c) == 1 and c not in (BOS, EOS))
    names = [n for n, _ in sorted(class2idx.items(), key=lambda x: x[1])]
    table = sorted((ord(c), ks) for c, ks in candidates.items())
    weight_bytes = codes.nbytes + scales.nbytes + len(vocabulary) * 8 + len(" ".join(names)) + 1
    weight_bytes += sum(v.nbytes for k, v in sd.items() if k != "embedding.weight")
    offsets, flat = [], []
    for code, ks in table:
        offsets.append((code, len(flat), len(ks)))
        flat.extend(ks)
    lines = [
        "// Generated by speech/engine/mandarin/polyphone/training/train_polyphone_model.py",
        "// from the g2pM package's weights and the CPP benchmark's dev split (Apache-2.0,",
        "// see LICENSE.g2pM beside this file). Do not edit by hand.",
        '#include "PolyphoneWeights.h"',
        "",
        "namespace Vexlora::Engine::PolyphoneWeights {",
        f"const VocabularyEntry kVocabulary[{len(vocabulary)}] = {{"
        + ",".join(f"{{{c},{i}}}" for c, i in vocabulary) + "};",
        f"const std::size_t kVocabularySize = {len(vocabulary)};",
        f"const int kUnknown = {char2idx[UNK]};",
        f"const int kBegin = {char2idx[BOS]};",
        f"const int kEnd = {char2idx[EOS]};",
        f"const std::int8_t kEmbedding[{codes.size}] = {{{c_ints(codes)}}};",
        f"const float kEmbeddingScale[{scales.size}] = {{{c_floats(scales)}}};",
    ]
    for prefix, suffix in (("kForward", "l0"), ("kBackward", "l0_reverse")):
        lines.append(f"const float {prefix}Input[] = {{{c_floats(sd['lstm.weight_ih_' + suffix])}}};")
        lines.append(f"const float {prefix}Recurrent[] = {{{c_floats(sd['lstm.weight_hh_' + suffix])}}};")
        bias = sd["lstm.bias_ih_" + suffix] + sd["lstm.bias_hh_" + suffix]
        lines.append(f"const float {prefix}Bias[] = {{{c_floats(bias)}}};")
    lines += [
        f"const float kHidden[] = {{{c_floats(sd['logit_layer.0.weight'])}}};",
        f"const float kHiddenBias[] = {{{c_floats(sd['logit_layer.0.bias'])}}};",
        f"const float kOutput[] = {{{c_floats(sd['logit_layer.2.weight'])}}};",
        f"const float kOutputBias[] = {{{c_floats(sd['logit_layer.2.bias'])}}};",
        f"const std::size_t kClassCount = {len(names)};",
        "const char kClassNames[] = \"" + " ".join(n.replace("u:", "v") for n in names) + "\";",
        f"const CandidateEntry kCandidates[{len(offsets)}] = {{"
        + ",".join(f"{{{c},{o},{n}}}" for c, o, n in offsets) + "};",
        f"const std::size_t kCandidateCount = {len(offsets)};",
        f"const std::size_t kWeightBytes = {weight_bytes + len(offsets) * 8 + len(flat) * 2};",
        f"const std::uint16_t kCandidateClasses[{len(flat)}] = {{{c_ints(flat)}}};",
        "}  // namespace Vexlora::Engine::PolyphoneWeights",
        "",
    ]
    Path(path).write_text("\n".join(lines), encoding="utf-8")


def main():
    source, repository = Path(sys.argv[1]), Path(sys.argv[2])
    out = repository / "speech/engine/mandarin/polyphone/PolyphoneWeights.cpp"
    torch.set_num_threads(1)
    torch.manual_seed(28)
    random.seed(28)
    char2idx = load(source / "g2pM/char2idx.pkl")
    class2idx = load(source / "g2pM/class2idx.pkl")
    cedict = load(source / "g2pM/digest_cedict.pkl")
    # The characters the model decides: polyphones all of whose readings it knows.
    candidates = {c: sorted(class2idx[p] for p in set(ps)) for c, ps in cedict.items()
                  if len(set(ps)) > 1 and all(p in class2idx for p in ps) and c in char2idx}

    model = Model(len(char2idx), len(class2idx))
    published = load(source / "g2pM/np_ckpt.pkl")
    model.load_state_dict({k: torch.from_numpy(np.asarray(v)) for k, v in published.items()}, strict=False)

    dev = examples(source / "data/dev.sent", source / "data/dev.lb", char2idx, class2idx)
    for e in dev:  # the dev split's labelled characters are the model's to decide
        candidates.setdefault(e[2], [])
        if e[3] not in candidates[e[2]]:
            candidates[e[2]] = sorted(candidates[e[2]] + [e[3]])
    candidates = {c: ks for c, ks in candidates.items() if len(ks) > 1}
    validation = [e for i, e in enumerate(dev) if i % 10 == 0]
    tuning = [e for i, e in enumerate(dev) if i % 10 != 0]
    lexicon = lexicon_examples(repository, char2idx, class2idx, candidates)
    print(f"{len(tuning)} dev examples and {len(lexicon)} lexicon examples to tune on", flush=True)
    tuning += lexicon

    published_score = accuracy(model, validation, candidates, len(class2idx))
    published_state = {k: v.clone() for k, v in model.state_dict().items()}
    print(f"published weights: {published_score:.4f} on the held-back tenth of dev", flush=True)
    optimizer = torch.optim.Adam(model.parameters(), lr=LEARNING_RATE)
    loss_of = nn.CrossEntropyLoss()
    for epoch in range(EPOCHS):
        model.train()
        random.shuffle(tuning)
        for part, ids, lengths, at in batches(tuning, BATCH):
            logits = model(ids, lengths, at) + candidate_mask([e[2] for e in part], candidates, len(class2idx))
            loss = loss_of(logits, torch.tensor([e[3] for e in part]))
            optimizer.zero_grad()
            loss.backward()
            optimizer.step()
        print(f"epoch {epoch + 1}: {accuracy(model, validation, candidates, len(class2idx)):.4f}", flush=True)
    # Everyday usage may cost a little of the encyclopedia prose; more than
    # half a point means the tuning went wrong, and the published weights stay.
    best = accuracy(model, validation, candidates, len(class2idx))
    if best < published_score - 0.005:
        best = published_score
        model.load_state_dict(published_state)
    codes, scales = quantize_rows(model.embedding.weight.detach().numpy())
    with torch.no_grad():
        model.embedding.weight.copy_(torch.from_numpy(codes.astype(np.float32) * scales[:, None]))
    print(f"kept: {best:.4f}; with int8 embeddings: "
          f"{accuracy(model, validation, candidates, len(class2idx)):.4f}", flush=True)
    write_weights(out, model, char2idx, class2idx, candidates)


if __name__ == "__main__":
    main()
