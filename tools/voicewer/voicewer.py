#!/usr/bin/env python3
"""How well the title's voice lines are understood: the word error rate of a
speech recogniser, per speaker, on the built voice lines and on the same lines
said in espeak-ng's plain voice (en-us, pitch 50, 175 words a minute).

Every line of data/audio/lines.txt, and every word of the word and ball
machines (TW_DS_<Word>, PW_DS_<picture>, said by their host), is recognised by
pocketsphinx (Debian packages pocketsphinx and pocketsphinx-en-us: its US
English acoustic model) with a bigram language model made from the script
itself, so the recogniser knows the words and phrases the title says and is
judged only on how clearly they are said; with --general it uses the
model's own general US English language model and dictionary instead, as a
listener who does not know the script would. The error of a line is the word
edit distance between the script and what was recognised; a speaker's rate is
the sum of its lines' errors over the sum of their words (a line said by
several speakers at once counts for each of them).

Run by hand after the data build:

  tools/voicewer/voicewer.py --audio build/install/audio \\
      --mkvoice build/tools/mkvoice/mkvoice --work /tmp/voicewer

The recogniser carries its loudness normalisation from one line to the next
within each of the --jobs batches, so a rate moves by a few hundredths with
the number of jobs: compare measures made with the same --jobs. The lines of
the voice measured and the plain voice's are heard at the same time, each in
its own --jobs batches (twice --jobs recognisers at once).

--speakers FILE says every line afresh in the voices of FILE (a speakers.txt
to try) instead of reading the built files; --only NAME measures only the
lines NAME says, --lines NAME,NAME... only the lines named. The plain voice's
lines are said and finished by mkvoice exactly as the data build says and
finishes a line. --plain DIR keeps the plain voice's lines and what was heard
in them in DIR: a later measure with the same DIR and model says and hears
again only the lines it has not met (heard in the batches of the measure that
first met them). It fails when a speaker measured is harder to understand
than the plain voice; with --each-line also when a line of a speaker measured
is misheard where the plain voice saying the same words is heard right
(every such line is printed with what was heard). The test suite runs it
over Klom's built lines with the general model (tests/data/VoiceCheckTest.cpp):
the script's own model would judge words fitted to the recogniser, not the
voice. Bront's lines are held line by line, with the script's model: the
general model hears so few of the plain voice's lines right that a line's
verdict would rest on almost none.
"""

import argparse
import collections
import json
import math
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

MODEL = "/usr/share/pocketsphinx/model/en-us"
PLAIN = ("en-us", "50", "50", "175")  # voice, pitch, pitch range, speed
LEVEL = "-20"  # the loudness the data build levels every voice to (Audio.cmake)

# Pronunciations (CMU phones) of the script's words that the model's
# dictionary lacks: the characters' and machines' names and the made-up words.
EXTRA = {
    "bront": "B R AA N T", "fennet": "F EH N AH T", "klomdiculous": "K L AA M D IH K Y AH L AH S",
    "klomper": "K L AA M P ER", "klomper's": "K L AA M P ER Z", "klomperriffic": "K L AA M P ER IH F IH K",
    "klomperstacular": "K L AA M P ER S T AE K Y AH L ER", "letter's": "L EH T ER Z",
    "micromod": "M AY K R OW M AA D", "micromods": "M AY K R OW M AA D Z", "nubbo": "N AH B OW",
    "ooooh": "UW", "pinwhirl": "P IH N W ER L", "psst": "P S T", "pumper": "P AH M P ER",
    "rollacoasta": "R OW L AH K OW S T AH", "springy": "S P R IH NG IY", "strokeby": "S T R OW K B IY",
    "thumpwick": "TH AH M P W IH K", "thumpy": "TH AH M P IY", "va": "V AA", "vedi": "V EH D IY",
    "veraduv": "V EH R AH D AH V", "whaam": "W AE M", "wheee": "W IY", "woohoo": "W UW HH UW",
}


def words_of(text):
    text = text.lower().replace("\u2019", "'")
    text = re.sub(r"[^a-z' ]+", " ", text.replace("-", " "))
    return [w.strip("'") for w in text.split() if w.strip("'")]


def script(source):
    """(name, speakers, text) of every voice line the data build says."""
    items = []
    for line in open(os.path.join(source, "data/audio/lines.txt"), encoding="utf-8"):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        m = re.match(r"^([A-Za-z0-9_]+)\s+([A-Za-z+]+)\s+(.+)$", line)
        items.append((m.group(1), m.group(2), m.group(3)))
    said = {n for n, _, _ in items}
    words = ["rat", "pig"]
    for line in open(os.path.join(source, "data/curriculum/Thumpwick.txt")):
        row = re.sub("#.*", "", line).split()
        if row and row[0] == "sublevel":
            words += row[1:]
    pictures = []
    for line in open(os.path.join(source, "data/curriculum/PinwhirlImages.txt")):
        row = re.sub("#.*", "", line).split()
        if len(row) > 1 and re.match("^[A-Z]$", row[0]):
            pictures += row[1:]
    for w in dict.fromkeys(words):
        name = "TW_DS_" + w[0].upper() + w[1:]
        if name not in said:
            items.append((name, "Fennet", w))
            said.add(name)
    for p in dict.fromkeys(pictures):
        name = "PW_DS_" + p
        if name not in said:
            items.append((name, "Fennet", p))
            said.add(name)
    return items


def language_model(items, work):
    """The script's dictionary and a bigram model (absolute discounting,
    backing off to the words' own frequencies) into WORK."""
    refs = {n: words_of(t) for n, _, t in items}
    dictionary = collections.defaultdict(list)
    for line in open(os.path.join(MODEL, "cmudict-en-us.dict")):
        parts = line.split()
        dictionary[re.sub(r"\(\d+\)$", "", parts[0])].append(" ".join(parts[1:]))
    with open(os.path.join(work, "script.dict"), "w") as f:
        for w in sorted({w for r in refs.values() for w in r}):
            prons = dictionary.get(w) or [EXTRA[w]]
            for i, p in enumerate(prons):
                f.write("%s %s\n" % (w if i == 0 else "%s(%d)" % (w, i + 1), p))
    uni, bi = collections.Counter(), collections.Counter()
    for r in refs.values():
        s = ["<s>"] + r + ["</s>"]
        uni.update(s)
        bi.update(zip(s, s[1:]))
    total = sum(c for w, c in uni.items() if w != "<s>")
    pu = {w: (uni[w] / total if w != "<s>" else 0) for w in uni}
    discount = 0.5
    follow, context = collections.defaultdict(list), collections.Counter()
    for (a, b), c in bi.items():
        follow[a].append((b, c))
        context[a] += c
    pb, backoff = {}, {}
    for a, after in follow.items():
        spare = discount * len(after) / context[a]
        for b, c in after:
            pb[(a, b)] = (c - discount) / context[a] + spare * pu[b]
        seen = sum(pb[(a, b)] for b, _ in after)
        seen_unigram = sum(pu[b] for b, _ in after)
        backoff[a] = (1 - seen) / (1 - seen_unigram) if seen_unigram < 1 else 1e-9
    lg = lambda x: math.log10(max(x, 1e-99))
    with open(os.path.join(work, "script.lm"), "w") as f:
        f.write("\\data\\\nngram 1=%d\nngram 2=%d\n\n\\1-grams:\n" % (len(uni), len(pb)))
        for w in sorted(uni):
            f.write("%.4f %s %.4f\n" % (-99 if w == "<s>" else lg(pu[w]), w, lg(backoff.get(w, 1))))
        f.write("\n\\2-grams:\n")
        for (a, b), p in sorted(pb.items()):
            f.write("%.4f %s %s\n" % (lg(p), a, b))
        f.write("\n\\end\\\n")
    return refs


def edits(ref, hyp):
    d = list(range(len(hyp) + 1))
    for i in range(1, len(ref) + 1):
        prev, d[0] = d[:], i
        for j in range(1, len(hyp) + 1):
            d[j] = min(prev[j] + 1, d[j - 1] + 1, prev[j - 1] + (ref[i - 1] != hyp[j - 1]))
    return d[len(hyp)]


def recognise(files, lm, work, jobs):
    """name -> recognised words, for name -> sound file (LM: the language
    model and its dictionary)."""
    wavs = os.path.join(work, "wav16")
    os.makedirs(wavs, exist_ok=True)

    def convert(name):
        # Dithered repeatably: sox's dither is otherwise new noise at every
        # run, and a line's words moved from run to run (with no dither at all
        # the padding's digital silence throws the recogniser off).
        subprocess.run(["sox", "-R", files[name], "-r", "16000", "-c", "1", "-b", "16",
                        os.path.join(wavs, name + ".wav")], check=True)

    with ThreadPoolExecutor(jobs) as ex:
        list(ex.map(convert, files))
    names = sorted(files)

    def run(k):
        ctl, hyp = os.path.join(work, "ctl%d" % k), os.path.join(work, "hyp%d" % k)
        with open(ctl, "w") as f:
            f.write("".join(n + "\n" for n in names[k::jobs]))
        subprocess.run(["pocketsphinx_batch", "-hmm", os.path.join(MODEL, "en-us"),
                        "-lm", lm[0], "-dict", lm[1],
                        "-cepdir", wavs, "-cepext", ".wav", "-adcin", "yes", "-adchdr", "44",
                        "-ctl", ctl, "-hyp", hyp], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out = {}
        for line in open(hyp):
            m = re.match(r"^(.*) \((\S+) -?\d+\)$", line.rstrip("\n"))
            if m:
                out[m.group(2)] = [w for w in re.sub(r"\(\d+\)", "", m.group(1)).split()
                                   if not w.startswith("<") and not w.startswith("[")]
        return out

    hyps = {}
    with ThreadPoolExecutor(jobs) as ex:
        for part in ex.map(run, range(jobs)):
            hyps.update(part)
    with open(os.path.join(work, "recognised.json"), "w") as f:
        json.dump({n: " ".join(hyps.get(n, [])) for n in names}, f, indent=0)
    return hyps


def speak(items, voices, work, mkvoice, jobs):
    """Every line said afresh: voices maps a speaker to (voice, pitch, range,
    speed); the speakers of a line are mixed, as the data build mixes them."""
    out = os.path.join(work, "said")
    os.makedirs(out, exist_ok=True)

    def say(item):
        name, speakers, text = item
        args = [mkvoice, "--level", LEVEL]
        for k, who in enumerate(speakers.split("+")):
            voice, pitch, range_, speed = voices(who)
            args += ["--range", range_, "--say", voice, pitch, speed, text, os.path.join(out, "%s.%d.wav" % (name, k))]
        subprocess.run(args + [os.path.join(out, name + ".ogg")], check=True)

    with ThreadPoolExecutor(jobs) as ex:
        list(ex.map(say, items))
    return {n: os.path.join(out, n + ".ogg") for n, _, _ in items}


def rates(items, refs, hyps):
    errors, words = collections.Counter(), collections.Counter()
    for name, speakers, _ in items:
        e = edits(refs[name], hyps.get(name, []))
        for who in speakers.split("+"):
            errors[who] += e
            words[who] += len(refs[name])
    return {who: (errors[who] / words[who], words[who]) for who in words}


def misheard(items, refs, voiced, plain, who):
    """The lines WHO says that are misheard in its voice where the plain voice
    saying the same words is heard right."""
    return [(name, " ".join(voiced.get(name, []))) for name, speakers, _ in items
            if who in speakers.split("+") and edits(refs[name], plain.get(name, [])) == 0
            and edits(refs[name], voiced.get(name, [])) > 0]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--source", default=os.path.normpath(os.path.join(here, "../..")))
    ap.add_argument("--audio", help="the built audio folder (install/audio)")
    ap.add_argument("--speakers", help="say the lines afresh in this speakers.txt's voices")
    ap.add_argument("--mkvoice", help="the built mkvoice, which says the lines")
    ap.add_argument("--work", required=True)
    ap.add_argument("--only", help="only the lines this speaker says")
    ap.add_argument("--general", action="store_true",
                    help="recognise with the model's general language model, not the script's")
    ap.add_argument("--lines", help="only these lines (names, comma-separated)")
    ap.add_argument("--each-line", action="store_true",
                    help="fail also on a line misheard where the plain voice is heard right")
    ap.add_argument("--plain", help="keep the plain voice's lines, and what was heard in them, here for later measures")
    ap.add_argument("--jobs", type=int, default=3)
    a = ap.parse_args()
    if not a.audio and not a.speakers:
        ap.error("--audio or --speakers")
    if not a.mkvoice:
        ap.error("--mkvoice")
    if not shutil.which("pocketsphinx_batch"):
        sys.exit("voicewer: no pocketsphinx_batch (the Debian packages pocketsphinx and pocketsphinx-en-us)")
    os.makedirs(a.work, exist_ok=True)
    items = script(a.source)
    refs = language_model(items, a.work)
    if a.general:
        lm = (os.path.join(MODEL, "en-us.lm.bin"), os.path.join(MODEL, "cmudict-en-us.dict"))
    else:
        lm = (os.path.join(a.work, "script.lm"), os.path.join(a.work, "script.dict"))
    if a.only:
        items = [it for it in items if a.only in it[1].split("+")]
    if a.lines:
        wanted = set(a.lines.split(","))
        items = [it for it in items if it[0] in wanted]
    if not items:
        sys.exit("voicewer: no line to measure")

    if a.speakers:
        table = {}
        for line in open(a.speakers):
            f = line.split()
            if f and f[0] == "speaker":
                table[f[1]] = (f[2], f[4], f[5], f[6])
        files = speak(items, lambda who: table[who], os.path.join(a.work, "voices"), a.mkvoice, a.jobs)
    else:
        files = {n: os.path.join(a.audio, n + ".ogg") for n, _, _ in items}
    # The voice's lines and the plain voice's are heard side by side: each
    # keeps its own batches, so each hears what it would alone.
    with ThreadPoolExecutor(1) as ex:
        hearing = ex.submit(recognise, files, lm, os.path.join(a.work, "voices"), a.jobs)
        plain_work = a.plain or os.path.join(a.work, "plain")
        plain_heard = os.path.join(plain_work, "heard-%s.json" % ("general" if a.general else "script"))
        heard = json.load(open(plain_heard)) if os.path.exists(plain_heard) else {}
        new = [it for it in items if it[0] not in heard]
        if new:
            plain_files = speak(new, lambda who: PLAIN, plain_work, a.mkvoice, a.jobs)
            hyps = recognise(plain_files, lm, plain_work, a.jobs)
            heard.update({n: hyps.get(n, []) for n in plain_files})
            with open(plain_heard, "w") as f:
                json.dump(heard, f, indent=0)
        voiced_heard = hearing.result()
    voiced = rates(items, refs, voiced_heard)
    plain = rates(items, refs, heard)

    print("%-8s %6s %13s %6s" % ("speaker", "words", "own voice", "plain"))
    worse, lost = [], []
    for who in sorted(voiced, key=lambda w: -voiced[w][1]):
        rate, count = voiced[who]
        if a.only and who != a.only:
            continue
        print("%-8s %6d %13.3f %6.3f" % (who, count, rate, plain[who][0]))
        if rate > plain[who][0]:
            worse.append(who)
        if a.each_line:
            lines = misheard(items, refs, voiced_heard, heard, who)
            for name, hyp in lines:
                print("  %s: \"%s\" heard as \"%s\"" % (name, " ".join(refs[name]), hyp))
            if lines:
                lost.append("%s (%d)" % (who, len(lines)))
    if worse:
        print("harder to understand than the plain voice: " + ", ".join(worse))
    if lost:
        print("lines misheard where the plain voice is heard right: " + ", ".join(lost))
    return 1 if worse or lost else 0


if __name__ == "__main__":
    sys.exit(main())
