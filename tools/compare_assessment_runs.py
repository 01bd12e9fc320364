#!/usr/bin/env python3
# Compares two batch assessments of one project (each a folder holding run.log, the program's
# output, and the engine files in NAME/): the capacity curves as force at equal
# displacement, the targets d_t, the capacities and the verdicts of every analysis.
# usage: compare_assessment_runs.py REFERENCE_FOLDER NEW_FOLDER NAME
import re, sys, glob, os
ref, new, name = sys.argv[1], sys.argv[2], sys.argv[3]

def curve(path):
    xs, ys = {}, {}
    for line in open(path, errors='replace'):
        m = re.match(r'LD_DIAGRAM_VALUE_([XY])\s+Step:\s+(\d+)\s+Iteration:\s+\d+\s+Time:\s+\S+\s+(\S+)', line)
        if m:
            (xs if m.group(1) == 'X' else ys)[int(m.group(2))] = float(m.group(3))
    steps = sorted(set(xs) & set(ys))
    return [(abs(xs[s]), abs(ys[s])) for s in steps]

def interp(c, d):
    for (x0, y0), (x1, y1) in zip(c, c[1:]):
        if x0 <= d <= x1 and x1 > x0:
            return y0 + (y1 - y0) * (d - x0) / (x1 - x0)
    return None

def verdicts(path):
    out = {}
    for line in open(path, errors='replace'):
        m = re.match(r'Morvane: analysis (\d+) "([^"]*)": (.*)', line)
        if m:
            out[m.group(1)] = m.group(3)
    return out

def nums(text):
    g = {}
    for key, pat in (('d_t', r'(?<!p_d )d_t ([\d.]+) mm'), ('cap', r'capacity (?:at least )?([\d.]+) mm'),
                     ('alpha', r'alpha_u (?:at least )?([\d.]+)')):
        m = re.search(pat, text)
        g[key] = float(m.group(1)) if m else None
    verdict = re.sub(r'[\d.]+ mm|alpha_u (at least )?[\d.]+', '#', text)
    return g, verdict

rv, nv = verdicts(os.path.join(ref, 'run.log')), verdicts(os.path.join(new, 'run.log'))
print('%3s %9s %9s %8s %8s %8s %8s %s' % ('an', 'maxdF/F', 'maxdF/Fm', 'd_t ref', 'd_t new', 'dd_t%', 'dcap%', 'verdict'))
worst = {'F': 0, 'Fm': 0, 'dt': 0, 'cap': 0}
for f in sorted(glob.glob(os.path.join(ref, name, name + '_*.out'))):
    an = re.search(r'_(\d+)\.out$', f).group(1)
    g = os.path.join(new, name, os.path.basename(f))
    if not os.path.exists(g):
        print(an, 'missing in new'); continue
    cr, cn = curve(f), curve(g)
    fmax = max((y for _, y in cr), default=0) or 1.0
    dmax = min(max((x for x, _ in cr), default=0), max((x for x, _ in cn), default=0))
    rel = relm = 0.0
    for x, y in cr:
        if x > dmax or x < 0.1 * dmax: continue
        yn = interp(cn, x)
        if yn is None: continue
        rel = max(rel, abs(yn - y) / max(abs(y), 1e-30))
        relm = max(relm, abs(yn - y) / fmax)
    a, b = rv.get(an, ''), nv.get(an, '')
    ga, va = nums(a); gb, vb = nums(b)
    ddt = dcap = 0.0
    if ga['d_t'] and gb['d_t']: ddt = 100 * (gb['d_t'] - ga['d_t']) / ga['d_t']
    if ga['cap'] and gb['cap']: dcap = 100 * (gb['cap'] - ga['cap']) / ga['cap']
    same = 'same' if va == vb else 'DIFFERENT: %s | %s' % (a, b)
    worst['F'] = max(worst['F'], rel); worst['Fm'] = max(worst['Fm'], relm)
    worst['dt'] = max(worst['dt'], abs(ddt)); worst['cap'] = max(worst['cap'], abs(dcap))
    print('%3s %8.3f%% %8.3f%% %8s %8s %+7.3f%% %+7.3f%% %s' % (an, 100 * rel, 100 * relm, ga['d_t'], gb['d_t'], ddt, dcap, same))
print('largest: force at equal displacement %.3f%% (of the local force), %.3f%% (of the peak); d_t %.3f%%; capacity %.3f%%'
      % (100 * worst['F'], 100 * worst['Fm'], worst['dt'], worst['cap']))
b_ref = [l for l in open(os.path.join(ref, 'run.log')) if 'building:' in l]
b_new = [l for l in open(os.path.join(new, 'run.log')) if 'building:' in l]
print('building ref:', b_ref[0].strip() if b_ref else None)
print('building new:', b_new[0].strip() if b_new else None)
