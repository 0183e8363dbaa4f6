#!/usr/bin/env python3
"""Draws the whole asset pack from code and writes it into Resources/.

    python3 tools/assets/generate.py              redraw Resources/, write the contact sheet, self-check
    python3 tools/assets/generate.py --check      only self-check what is in Resources/
    python3 tools/assets/generate.py --twice      also redraw into a scratch folder and compare byte for byte

The same sources give the same bytes: no time stamps, fixed seeds, fixed encoder serial numbers. Text in
pictures uses the system font "DejaVu Sans" (package fonts-dejavu-core); the generator refuses to run
with another font, since that would change every picture with text."""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


def _modules_or_reexec():
    """The drawing modules come from the distribution's packages; a different interpreter first on
    PATH (a version manager's) may lack them, so fall back to the system one."""
    try:
        import cairo  # noqa: F401
        import numpy  # noqa: F401
        import PIL  # noqa: F401
        return
    except ImportError as e:
        system = '/usr/bin/python3'
        if os.path.realpath(sys.executable) != os.path.realpath(system) and os.path.exists(system) \
                and not os.environ.get('ASSETS_REEXEC'):
            os.environ['ASSETS_REEXEC'] = '1'
            os.execv(system, [system] + sys.argv)
        sys.exit('generate.py: %s (install python3-cairo python3-pil python3-numpy)' % e)


def _font_check():
    try:
        out = subprocess.run(['fc-match', '-f', '%{file}', 'DejaVu Sans:bold'], capture_output=True, text=True).stdout
    except OSError:
        out = ''
    if 'DejaVuSans-Bold' not in out:
        sys.exit('generate.py: the font "DejaVu Sans" is not installed (package fonts-dejavu-core)')


def build(root, with_audio=True):
    from assetlib.output import Pack
    from assetlib import catalog, game, ui, scenes, particles, texts, audio

    os.makedirs(root, exist_ok=True)
    pack = Pack(root)
    frames = catalog.write_skins(pack)
    game.write_game(pack)
    ui.write_panels(pack)
    ui.write_buttons(pack)
    ui.write_menu(pack)
    ui.write_modes(pack, scenes.mode_snake(frames))
    ui.write_social(pack)
    scenes.write_scenes(pack, frames)
    particles.write_particles(pack)
    texts.write_texts(pack)
    if with_audio:
        if not audio.encoders_present():
            sys.exit('generate.py: lame and oggenc are needed (packages lame, vorbis-tools)')
        audio.write_audio(pack)
    removed = pack.remove_stale()
    return pack, removed


def main():
    _modules_or_reexec()
    sys.path.insert(0, HERE)
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--out', default=os.path.join(REPO, 'Resources'), help='asset tree to write (default: Resources/)')
    ap.add_argument('--contact', default=os.path.join(HERE, 'out', 'contact_sheet.png'), help='contact sheet path')
    ap.add_argument('--no-contact', action='store_true', help='skip the contact sheet')
    ap.add_argument('--check', action='store_true', help='only check the existing tree')
    ap.add_argument('--twice', action='store_true', help='redraw into a scratch folder too and compare the bytes')
    args = ap.parse_args()

    from assetlib import selfcheck
    if not args.check:
        _font_check()
        pack, removed = build(args.out)
        for rel in removed:
            print('removed stale', rel)
        print('wrote %d files into %s' % (len(pack.entries), args.out))
        if not args.no_contact:
            from assetlib import contact
            os.makedirs(os.path.dirname(args.contact), exist_ok=True)
            size = contact.build(pack, args.contact)
            print('contact sheet %s (%dx%d)' % (args.contact, size[0], size[1]))
        if args.twice:
            scratch = tempfile.mkdtemp(prefix='assets-twice-')
            try:
                build(scratch)
                cmp = filecmp.dircmp(args.out, scratch)
                diffs = _differences(cmp)
                if diffs:
                    print('NOT deterministic: %s' % ', '.join(diffs))
                    sys.exit(1)
                print('second run identical')
            finally:
                shutil.rmtree(scratch)
    problems, total = selfcheck.run(args.out)
    for msg in problems:
        print('problem:', msg)
    print('pack size %.2f MB; %s' % (total / 1e6, 'self-check passed' if not problems else '%d problems' % len(problems)))
    sys.exit(1 if problems else 0)


def _differences(cmp, prefix=''):
    out = [prefix + x for x in cmp.left_only + cmp.right_only + cmp.diff_files + cmp.funny_files]
    # dircmp compares by stat first; compare contents for the ones it calls equal
    for name in cmp.same_files:
        if not filecmp.cmp(os.path.join(cmp.left, name), os.path.join(cmp.right, name), shallow=False):
            out.append(prefix + name)
    for name, sub in cmp.subdirs.items():
        out.extend(_differences(sub, prefix + name + '/'))
    return out


if __name__ == '__main__':
    main()
