"""The two numbered text tables: "setting.ini" (interface texts, looked up by position 1..155) and
"robotname.txt" (robot nicknames 1..50).

File layout: a UTF-8 byte-order mark, then one entry per line, "<n>:<text>;" ended by CR LF, keys equal
to positions. Texts never hold a semicolon (it ends the text), a tab, a line break or the four
characters backslash r backslash n: the reader skips those only between entries and keeps them as part of
a text, so the texts stay free of them. A text may start or end with a space where the screen puts it
right after a name or a number."""

BOM = b'\xef\xbb\xbf'

# number -> text; the comment says where the screens use it
SETTING = {
    1: 'Settings',                       # settings title
    2: 'Sound',                          # settings: audio section
    3: 'Music',                          # settings: music toggle
    4: 'Effects',                        # settings: sound toggle
    5: 'Account',                        # settings: account section
    6: 'Guest',                          # settings: account type 0
    7: 'ID:',                            # settings: before the user id
    8: 'Log out',                        # settings: first account button (160 wide)
    9: 'Link ID',                        # settings: bind button (160 wide)
    10: 'Controls',                      # settings: control section
    11: 'Left',                          # settings: joystick left
    12: 'Right',                         # settings: joystick right
    13: 'Length:',                       # HUD: before the player's mass
    14: 'Leaderboard',                   # HUD: leaderboard title
    15: "Today's best",                  # HUD: day-best caption
    16: 'Shop',                          # shop title
    17: 'Tap a skin to buy it or wear it',  # shop hint, skins tab
    18: 'Share with friends',            # share heading
    19: 'Share rewards',                 # share: beside the coin
    20: 'Invite friends, earn gold',     # share: caption
    21: 'Send your link to friends. When they join the arena, gold goes into your account.',  # share paragraph
    22: 'Gold from sharing is added to your balance at once.',     # share (reserve)
    23: 'Share once a day to collect a daily bonus. More friends, more gold.',  # share paragraph
    24: 'Daily share rewards are limited.',                       # share (reserve)
    25: 'Your share link:',              # share: above the link strip
    26: 'Total earned',                  # share: total gold caption
    27: 'Earned today',                  # share: today's gold caption
    28: 'Copy link',                     # share: copy-link button
    29: 'Share',                         # share: share button
    30: 'Game Over',                     # game-over title
    31: 'Length',                        # game-over mass caption; rank value caption
    32: 'Kills',                         # game-over kills caption; rank value caption
    33: 'Beat',                          # game-over: before the percentage
    34: 'of all',                        # game-over: after the percentage
    35: 'Delete read',                   # mail: delete read mails
    36: 'Collect all',                   # mail: collect all gold
    37: 'Open',                          # mail: read button in a row
    38: 'No new mail',                   # mail (reserve)
    39: 'Gold received',                 # mail (reserve)
    40: 'Top length',                    # rank: first ranking button
    41: 'Top kills',                     # rank: second ranking button
    42: 'Sport wins',                    # rank: sport ranking button
    43: 'Place',                         # rank: header, place column
    44: 'Player',                        # rank: header, name column
    45: 'Endless ranking',               # rank (reserve)
    46: 'Timed ranking',                 # rank (reserve)
    47: 'Sport ranking',                 # rank (reserve)
    48: 'Updated daily',                 # rank (reserve)
    49: 'You are not on this list yet',  # rank (reserve)
    50: 'Wins',                          # rank: value caption in sport mode
    51: ' yrs',                          # profile: after the age
    52: 'Endless',                       # rank: mode toggle caption
    53: 'Timed',                         # rank: mode toggle caption
    54: 'Sport',                         # rank: mode toggle caption
    55: 'Mode',                          # (reserve)
    56: 'Finding a room...',             # mode selection: waiting for the room
    57: 'Quit the game?',                # quit confirmation: yes ends the application
    58: 'Tip: hold the boost button to speed up.',
    59: 'Tip: boosting costs a little mass.',
    60: 'Tip: cut in front of bigger snakes.',
    61: 'Tip: a magnet pulls in food from twice as far.',
    62: 'Tip: a shield stops one rocket.',
    63: 'Tip: rockets fly straight ahead.',
    64: 'Tip: snakes that crash turn into food.',
    65: 'Tip: stay away from the walls.',
    66: 'Tip: new snakes are safe for three seconds.',
    67: 'Tip: head to head, the heavier snake wins.',
    68: 'Loading...',
    69: 'Connecting...',
    70: 'Welcome back!',
    71: 'New skin unlocked!',
    72: 'Not enough gold',
    73: 'Coming soon',
    74: 'The network is slow',
    75: 'Please try again later',
    76: 'Edit',                          # profile: edit button
    77: 'Total mass: ',                  # profile: before total mass
    78: 'Total kills: ',                 # profile: before total kills
    79: 'Best length:',                  # profile: first ranking row
    80: 'Most kills:',                   # profile: second ranking row
    81: 'Rank:',                         # profile: before the standing
    82: 'Sport wins:',                   # profile: sport row
    83: 'Name',                          # edit panel: nickname caption, 100 left of the box
    84: 'Age',                           # edit panel: age caption
    85: 'Gender',                        # edit panel: sex caption
    86: 'Profile',                       # (reserve)
    87: 'Male',                          # edit panel
    88: 'Female',                        # edit panel
    89: 'Not connected to the server',   # main menu and play: no connection
    90: 'Purchase complete!',            # shop: bought
    91: 'Profile saved',                 # edit panel: saved
    92: 'Purchase failed',               # shop: buying failed
    93: 'Could not save the changes',    # edit panel: refused or invalid age
    94: 'Please wait...',                # waiting notices
    95: 'Add friends',                   # friends tab 0
    96: 'Friends',                       # friends tab 1
    97: 'Requests',                      # friends tab 2
    98: 'Scan this code to add me',  # below the QR code
    99: "Scan a friend's code",          # scan row
    100: 'My code',                      # friends (reserve)
    101: 'No friends yet',               # friends (reserve)
    102: 'Edit list',                    # friend list: enter delete mode (165 wide)
    103: 'Deny',                         # request row, 90-wide button
    104: 'Add',                          # request row, 90-wide button
    105: 'Owned',                        # shop item owned
    106: 'Buying...',                    # shop: purchase sent
    107: 'In use',                       # shop item worn
    108: 'Now in use!',                  # shop: wearing confirmed
    109: 'Could not switch',             # shop: wearing failed
    110: 'Buy this item?',               # purchase confirmation
    111: 'OK',                           # yes button; collect button
    112: 'Cancel',                       # no button
    113: 'Registered',                   # settings: account type 1
    114: 'Partner',                      # settings: account type 2
    115: 'Mail',                         # mail popup heading
    116: 'Title',                        # mail popup: title caption
    117: 'Text',                         # mail popup: body caption, centred 50 left of the box
    118: 'Delete',                       # mail popup: delete
    119: 'Gift',                         # mail popup heading, gold mail
    120: ' gold',                        # mail popup: after the amount
    121: 'Connection lost. Reconnecting...',  # main menu: connection closed
    122: 'Cannot reach the server. Check your network.',  # reconnecting gave up
    123: 'Not ranked',                   # profile standing
    124: 'Cancel',                       # delete mode: cancel
    125: 'Delete',                       # delete mode: confirm
    126: 'Friend request sent',          # scan result
    127: 'Friends deleted',              # delete confirmed
    128: 'Choose a friend first',        # delete with none marked
    129: 'Sport Room',                   # waiting room title
    130: 'Waiting...',                   # empty seat
    131: 'Ready',                        # ready button
    132: 'Cancel',                       # ready button once ready
    133: 'Match starting!',              # (reserve)
    134: 'Gold collected!',              # mail: gold added
    135: 'Online',                       # friend row
    136: 'Offline',                      # friend row
    137: 'Nickname is too long',         # edit panel
    138: 'No. ',                         # profile: before a place
    139: ' overall',                     # profile: after a place
    140: 'Out',                          # sport: participant who is out
    141: 'Skins',                        # shop tab
    142: 'Trails',                       # shop tab
    143: 'Tap a trail to buy it or use it',  # shop hint, effects tab
    144: 'Ask',                          # invite row button, 57 wide
    145: ' invites you to a sport match!',  # after the friend's name
    146: ' declined your invitation',    # after the friend's name
    147: ' could not be invited',        # after the friend's name
    148: 'Invite',                       # waiting room invite button (158 wide)
    149: 'Downloading ',                 # updater: before the percent
    150: 'Unpacking...',                 # updater
    151: 'Update failed, code ',         # updater: before the error code
    152: 'Installing...',                # updater
    153: 'Restarting...',                # updater
    154: 'Update complete',              # updater
    155: 'Updating...',                  # updater: a new version was found
}

# Texts the screens put on a button or beside a neighbour, with the label size and the room they have
# there (button width less its rounded ends, or the gap to the next thing): (numbers, size, width).
# Measured in the regular face of the pack's font, the way labels are drawn.
FITS = [
    ((8, 9, 35, 36), 25, 150),            # 160-wide green and red buttons
    ((28, 29, 37, 76, 111, 118), 26, 150),
    ((111, 112), 26, 100),                # 110-wide yes and no buttons
    ((102, 124, 125), 26, 155),           # 165-wide friend-page buttons
    ((103, 104), 26, 84),                 # 90-wide request-row buttons
    ((131, 132, 148), 26, 148),           # 158-wide waiting-room buttons
    ((144,), 26, 52),                     # 57-wide invite button in a row
    ((141, 142), 24, 164),                # shop tab faces, 174 wide
    ((40, 41, 42), 26, 164),              # thirds of the 522-wide ranking bar
    ((30,), 30, 230),                     # game-over title on a 240-wide red bar
    ((95, 96, 97), 24, 220),              # friend tabs, 230 wide
    ((14,), 24, 230),                     # HUD leaderboard title bar
    ((116, 117), 26, 96),                 # mail captions centred 50 left of their boxes
    ((83, 84), 26, 95),                   # edit-panel captions 100 left of their boxes
    ((105, 107), 26, 175),                # shop state plate, 184 wide
    ((3, 11, 12), 25, 80),                # settings toggle captions
    ((33,), 30, 100), ((34,), 30, 110),   # game-over sentence around the percentage
]

ROBOTS = [
    'Noodle', 'Zigzag', 'Pebble', 'Sprout', 'Mango', 'Biscuit', 'Pickle', 'Comet', 'Pixel', 'Ripple',
    'Tango', 'Dizzy', 'Sizzle', 'Wobble', 'Squiggle', 'Doodle', 'Muffin', 'Pretzel', 'Bramble', 'Cobalt',
    'Fizz', 'Hopscotch', 'Jumble', 'Kiwi', 'Lumen', 'Marble', 'Nugget', 'Quill', 'Rascal', 'Sprinkle',
    'Tofu', 'Umber', 'Velvet', 'Whisk', 'Zest', 'Cinder', 'Ember', 'Glimmer', 'Hazel', 'Inky',
    'Juniper', 'Kettle', 'Lantern', 'Maple', 'Nettle', 'Olive', 'Peppermint', 'Quartz', 'Saffron', 'Thistle',
]

FORBIDDEN = (';', '\t', '\r', '\n', '\\r\\n')


def table_bytes(texts):
    """texts: list of strings, entry i + 1 = texts[i]."""
    for i, t in enumerate(texts):
        for f in FORBIDDEN:
            if f in t:
                raise ValueError('entry %d holds a character the reader would misread: %r' % (i + 1, t))
        if t == '':
            raise ValueError('entry %d is empty' % (i + 1))
    body = ''.join('%d:%s;\r\n' % (i + 1, t) for i, t in enumerate(texts))
    return BOM + body.encode('utf-8')


def setting_texts():
    keys = sorted(SETTING)
    if keys != list(range(1, 156)):
        raise ValueError('setting.ini must hold entries 1..155')
    return [SETTING[k] for k in keys]


def read_table(data):
    """The reader's scan (cursor and start mark, key then value), returned as [(key, text)]; used by
    the self-check to prove that what was written reads back as intended."""
    text = data.decode('utf-8')
    if text.startswith('\ufeff'):
        text = text[1:]
    out = []
    i = 0
    start = 0
    reading_key = True
    n = len(text)
    while True:
        if i >= n:
            break
        if text[i] == '\t':
            i += 1
            continue
        if text.startswith('\r\n', i):
            i += 2
            continue
        if text.startswith('\\r\\n', i):
            i += 4
            continue
        if reading_key:
            j = text.find(':', i)
            if j < 0:
                break
            key_text = text[start:j].lstrip()
            digits = ''
            for ch in key_text:
                if ch.isdigit() or (ch in '+-' and not digits):
                    digits += ch
                else:
                    break
            try:
                key = int(digits)
            except ValueError:
                key = 0
            i = start = j + 1
            reading_key = False
        else:
            j = text.find(';', i + 1)
            if j < 0:
                j = n
            out.append((key, text[start:j]))
            i = start = j + 1
            reading_key = True
    return out


def write_texts(pack):
    pack.data('setting.ini', table_bytes(setting_texts()), 'text', 'texts', 'interface texts 1-155')
    if len(ROBOTS) != 50 or len(set(ROBOTS)) != 50:
        raise ValueError('robotname.txt needs 50 different names')
    pack.data('robotname.txt', table_bytes(ROBOTS), 'text', 'texts', 'robot names 1-50')
