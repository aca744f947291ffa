#!/usr/bin/env python3
"""Time and memory of every genogramme-cli command on the largest files the
import accepts.

    python3 scripts/hostile_costs.py build/src/cli/genogramme-cli [--runs 3]

Writes the files into a temporary folder (each one passes `validate`), runs
every command that reads a genogram on each, and prints, per file and
command, the median wall time, the median processor time (user and system:
what the command costs when the machine is shared) and the largest resident
memory of the runs.
Exits 1 when a command fails or passes 5 s of processor time or 500 MiB, the
bounds every command must hold on such files.
"""

import json
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

CPU_BOUND = 5.0
MEMORY_BOUND = 500 * 1024 * 1024
IMPORT_BYTES = 8 * 1024 * 1024
NODES, EDGES, VALUES, TEXT = 2000, 6000, 200_000, 20_000


def person(i, patient=False, note=""):
    return {"id": f"p{i}", "type": "genogram", "position": {"x": 0, "y": 0},
            "data": {"metadata": {"identity": {"firstName": f"Prénom{i}", "lastName": "Nom", "birthDate": "1950",
                                               "gender": "femme" if i % 2 else "homme", "clinical": ["addiction"]},
                                  "isPatient": patient, "household": f"foyer {i % 7}", "clinicalNotes": note}}}


def union(i):
    return {"id": f"u{i}", "type": "union", "position": {"x": 0, "y": 0}, "data": {}}


def edge(i, source, target, handle, kind):
    return {"id": f"e{i}", "source": source, "target": target, "targetHandle": handle, "type": "relation",
            "data": {"structuralType": kind, "emotionalType": "normale"}}


def longest_line():
    """1,999 nodes: 999 generations below the patient, one union each."""
    nodes, edges = [person(0, True)], []
    for g in range(1, 1000):
        nodes += [union(g), person(g)]
        edges += [edge(2 * g, f"p{g - 1}", f"u{g}", "union-left", "mariage"),
                  edge(2 * g + 1, f"u{g}", f"p{g}", "top", "filiation")]
    return nodes, edges


def widest_sibship():
    """2,000 nodes: one couple and 1,997 children."""
    nodes = [person(0, True), person(1), union(0)]
    edges = [edge(0, "p0", "u0", "union-left", "mariage"), edge(1, "p1", "u0", "union-right", "mariage")]
    for i in range(2, 1999):
        nodes.append(person(i))
        edges.append(edge(i, "u0", f"p{i}", "top", "filiation"))
    return nodes, edges


def dense_family(seed=7):
    """2,000 nodes in couples over ten generations, the edges filled up to
    6,000 with emotional links across the whole family."""
    rng = random.Random(seed)
    nodes, edges, people, count = [person(0, True)], [], ["p0"], 0
    generation = ["p0"]
    while len(nodes) < NODES - 3:
        nxt = []
        for parent in generation:
            if len(nodes) >= NODES - 3:
                break
            u, partner = f"u{len(nodes)}", f"p{len(nodes) + 1}"
            nodes += [union(len(nodes)), person(len(nodes) + 1)]
            people.append(partner)
            edges += [edge(count, parent, u, "union-left", "mariage"),
                      edge(count + 1, partner, u, "union-right", "mariage")]
            count += 2
            for _ in range(rng.choice([1, 2, 3])):
                if len(nodes) >= NODES:
                    break
                child = f"p{len(nodes)}"
                nodes.append(person(len(nodes)))
                people.append(child)
                edges.append(edge(count, u, child, "top", "filiation"))
                count += 1
                nxt.append(child)
        generation = nxt or generation
    while len(edges) < EDGES:
        a, b = rng.sample(people, 2)
        edges.append({"id": f"e{count}", "source": a, "target": b, "type": "relation",
                      "data": {"structuralType": "normal", "emotionalType": rng.choice(["proche", "conflit", "rupture"])}})
        count += 1
    return nodes, edges


def heaviest_texts():
    """The densest family above with notes as long as the limit allows, up to
    8 MiB in all."""
    nodes, edges = dense_family()
    budget = IMPORT_BYTES - len(json.dumps({"nodes": nodes, "edges": edges}, ensure_ascii=False).encode()) - 4096
    for node in nodes:
        if node["type"] != "genogram" or budget <= 0:
            continue
        note = ("Notes cliniques é " * 2000)[:min(TEXT, budget // 2)]
        node["data"]["metadata"]["clinicalNotes"] = note
        budget -= len(note.encode())
    return nodes, edges


def most_values():
    """As many values as the limit allows: the longest line with timelines of
    events on every person."""
    nodes, edges = longest_line()
    persons = sum(1 for node in nodes if node["type"] == "genogram")
    spare = VALUES - count_values({"nodes": nodes, "edges": edges, "nextId": 1}) - persons - 16
    each = spare // (persons * 4)  # an event is an object and its three values
    for node in nodes:
        if node["type"] == "genogram":
            node["data"]["metadata"]["timeline"] = [{"id": f"t{k}", "date": "1990", "type": "sante"} for k in range(each)]
    return nodes, edges


def far_apart():
    """Two persons a billion units apart: a valid file whose drawing is huge."""
    far = person(1)
    far["position"] = {"x": 1e9, "y": 1e9}
    return [person(0, True), far], []


def longest_names():
    """2,000 persons with names of 200 characters, all at one spot."""
    rng = random.Random(3)
    nodes = [person(i, i == 0) for i in range(NODES)]
    for node in nodes:
        node["data"]["metadata"]["identity"]["firstName"] = "".join(rng.choice("abcdéèà xyz") for _ in range(200))
    return nodes, []


def abuse_ladder(seed=5):
    """40 generations of 40 persons, one union each, the edges filled up to
    6,000 with abuse links across the generations."""
    rng = random.Random(seed)
    nodes, edges, generations = [], [], []
    for g in range(40):
        generations.append([f"p{len(nodes) + k}" for k in range(40 if g < 39 else 39)])
        nodes += [person(len(nodes) + k, len(nodes) + k == 0) for k in range(len(generations[-1]))]
    for g in range(39):
        nodes.append(union(g))
        edges += [edge(len(edges), generations[g][0], f"u{g}", "union-left", "mariage"),
                  edge(len(edges) + 1, generations[g][1], f"u{g}", "union-right", "mariage")]
        edges += [edge(len(edges) + k, f"u{g}", child, "top", "filiation") for k, child in enumerate(generations[g + 1])]
    people = [node["id"] for node in nodes if node["type"] == "genogram"]
    while len(edges) < EDGES:
        a, b = rng.sample(people, 2)
        edges.append({"id": f"e{len(edges)}", "source": a, "target": b, "type": "relation",
                      "data": {"structuralType": "normal", "direction": "aToB",
                               "emotionalType": rng.choice(["violence-physique", "violence-sexuelle", "negligence"])}})
    return nodes, edges


def laid_out(cli, path):
    """Gives the file's nodes the positions the layout computes, as a saved
    dossier has them."""
    positions = json.loads(subprocess.run([cli, "layout", path], capture_output=True, check=True).stdout)["positions"]
    with open(path, encoding="utf-8") as source:
        record = json.load(source)
    for node in record["nodes"]:
        if node["id"] in positions:
            node["position"] = {"x": positions[node["id"]][0], "y": positions[node["id"]][1]}
    with open(path, "w", encoding="utf-8") as out:
        json.dump(record, out, ensure_ascii=False)


def count_values(value):
    stack, count = [value], 0
    while stack:
        v = stack.pop()
        count += 1
        if isinstance(v, dict):
            stack.extend(v.values())
        elif isinstance(v, list):
            stack.extend(v)
    return count


def run(command):
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    error = process.stderr.read().decode(errors="replace")
    process.stderr.close()
    return os.waitstatus_to_exitcode(status), elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, error


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    cli = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[sys.argv.index("--runs") + 1]) if "--runs" in sys.argv else 3
    families = {"longest line": longest_line, "widest sibship": widest_sibship, "densest family": dense_family,
                "longest notes (8 MiB)": heaviest_texts, "most values": most_values, "far apart": far_apart,
                "longest names": longest_names, "abuse ladder": abuse_ladder,
                "longest line, laid out": longest_line, "densest family, laid out": dense_family}
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        print(f"{'file':24} {'command':10} {'median s':>9} {'cpu s':>6} {'max MiB':>8}")
        for name, build in families.items():
            nodes, edges = build()
            path = os.path.join(folder, name.replace(",", "").replace(" ", "-") + ".json")
            with open(path, "w", encoding="utf-8") as out:
                json.dump({"nodes": nodes, "edges": edges, "nextId": 1}, out, ensure_ascii=False)
            if name.endswith("laid out"):
                laid_out(cli, path)
            persons = [node["id"] for node in nodes if node["type"] == "genogram"]
            commands = {
                "validate": ["validate", path], "normalise": ["normalise", path], "layout": ["layout", path],
                "analyse": ["analyse", path], "layers": ["layers", path], "kinship": ["kinship", path, persons[0], persons[-1]],
                "anonymise": ["anonymise", path, "codes"], "export": ["export", path], "events": ["events", path],
                "render": ["render", path, "--svg", os.path.join(folder, "out.svg")],
                "png": ["render", path, "--png", os.path.join(folder, "out.png")],
                "pdf": ["render", path, "--pdf", os.path.join(folder, "out.pdf"), "--legend", "--events"],
            }
            for label, arguments in commands.items():
                times, cpu, memory = [], [], 0
                for _ in range(runs):
                    code, elapsed, seconds, rss, error = run([cli] + arguments)
                    times.append(elapsed)
                    cpu.append(seconds)
                    memory = max(memory, rss)
                    if code != 0:
                        print(f"  {name}: {label} failed ({code}): {error.strip()}")
                        failed = True
                        break
                median = statistics.median(times)
                over = statistics.median(cpu) > CPU_BOUND or memory > MEMORY_BOUND
                failed |= over
                print(f"{name:24} {label:10} {median:9.2f} {statistics.median(cpu):6.2f} {memory / 2**20:8.0f}"
                      f"{'  OVER' if over else ''}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
