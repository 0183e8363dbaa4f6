"""Every file the game loads by name, with what the screens need of it. The self-check walks this
list independently of what the generator thinks it wrote, so a renamed or forgotten asset fails."""

# (path, exact size or None)
PICTURES = [
    ('map_01.png', None), ('notice.png', None), ('ready.png', None), ('start_vellLogo.png', None), ('warn.png', (1280, 720)),
    ('game/circle.png', None), ('game/ctrbt.png', None), ('game/speed.png', None), ('game/speed_down.png', None),
    ('game/wall.png', (128, 96)), ('game/hudplate.png', None), ('desktop/icon.png', (128, 128)),
    ('game/unbt0.png', None), ('game/unbt1.png', None), ('game/unbt2.png', None),
    ('game/bt0.png', None), ('game/bt1.png', None), ('game/bt2.png', None),
    ('game/notice.png', None), ('game/gear.png', None), ('game/scene_rocket.png', None), ('game/num.png', (286, 35)),
    ('game/green.png', None), ('game/yellow.png', None), ('game/red.png', None), ('game/opacity.png', None),
    ('game/1.png', None), ('game/2.png', None), ('game/3.png', None),
    ('main/head.png', None), ('main/headbg.png', None), ('main/moneyground.png', None), ('main/money.png', None),
    ('main/mail.png', None), ('main/share.png', None), ('main/setting.png', None), ('main/rule.png', None), ('main/rank.png', None), ('main/shop.png', None),
    ('main/background.png', (1280, 720)), ('main/single_endlessmodel.png', None), ('main/single_limitmodel.png', None),
    ('main/endlessmodel.png', None), ('main/limitmodel.png', None), ('main/sportmodel.png', None),
    ('mail/notice.png', None), ('mail/mail1.png', None), ('mail/mail_empty.png', None), ('mail/background.png', None),
    ('mail/mail.png', None), ('mail/money.png', None),
    ('friend/friend.png', None), ('friend/accept.png', (94, 37)), ('friend/1.png', None), ('friend/2.png', None),
    ('friend/addfriend.png', None), ('friend/qrcode_bg.png', None), ('friend/scan.png', None), ('friend/male.png', None),
    ('friend/female.png', None), ('friend/online.png', None), ('friend/offline.png', None), ('friend/circle.png', None),
    ('friend/circle_on.png', None), ('friend/ignore.png', None),
    ('account/whitebackground.png', None), ('account/account.png', None), ('account/woman.png', None), ('account/man.png', None),
    ('account/greybackground.png', None), ('account/endlessmodle.png', None), ('account/limitmodle.png', None),
    ('account/sportmodle.png', None), ('account/inputdata.png', None), ('account/change.png', None),
    ('share/bounced/white_bg.png', None), ('share/bounced/top_bg.png', None), ('share/bounced/cutoffline.png', None),
    ('share/button/red_btn.png', None), ('share/button/green_btn.png', None), ('share/button/grey9btn.png', None),
    ('share/button/green9btn.png', None), ('share/button/close_btn1.png', None), ('share/button/close_btn2.png', None),
    ('share/button/back.png', None), ('share/button/check_btn1.png', None), ('share/button/check_btn2.png', None),
    ('share/text.png', None),
    ('gameover/share.png', None), ('gameover/back.png', None), ('gameover/replay.png', None),
    ('shop/text_bg1.png', None), ('shop/coin1.png', None), ('shop/skin_bg.png', None), ('shop/skin_bg2.png', None),
    ('shop/effect_bg.png', None), ('shop/effect_bg2.png', None), ('shop/text_bg2.png', None), ('shop/text_bg3.png', None),
    ('shop/coin2.png', None),
    ('rank/ranktype1.png', None), ('rank/rankgreen1.png', None), ('rank/ranktype2.png', None), ('rank/ranktype3.png', None),
    ('rank/mail_background.png', None), ('rank/mail_top.png', None), ('rank/endless_select.png', None),
    ('rank/endless_unselect.png', None), ('rank/limit_select.png', None), ('rank/limit_unselect.png', None),
    ('rank/sport_select.png', None), ('rank/sport_unselect.png', None), ('rank/myrank.png', None),
    ('rank/1.png', None), ('rank/2.png', None), ('rank/3.png', None),
    ('setting/music.png', None), ('setting/account.png', None), ('setting/control.png', None),
    ('setting/control_left.png', None), ('setting/control_right.png', None),
    ('start/background.png', None), ('start/process.png', None), ('start/logo.png', None),
]

# rule pages are JPEG (their names end in .jpg)
JPEGS = [('rule/rule1.jpg', (1280, 720)), ('rule/rule2.jpg', (1280, 720)), ('rule/rule3.jpg', (1280, 720))]

SHEETS = {'node/node.plist': ['node%d.png' % k for k in range(15)]}

PARTICLES = ['effect/002_wudi.plist', 'effect/003_citie.plist', 'effect/004_daodan.plist']

CATALOGUES = ['skin/snake.skin.json', 'effect/effect.json']

MUSIC = ['music/bg0.mp3', 'music/bg1.mp3', 'music/bg2.mp3', 'music/bg3.mp3']
EFFECTS = ['music/killing.ogg', 'music/bekilled.ogg']

TEXTS = {'setting.ini': 155, 'robotname.txt': 50}

# cap insets (x, y, w, h) the screens give; a picture must hold its centre rectangle
INSETS = [
    ('share/bounced/white_bg.png', (13, 13, 5, 5)), ('share/bounced/top_bg.png', (13, 13, 5, 5)),
    ('share/bounced/cutoffline.png', (0, 0, 1, 5)), ('notice.png', (13, 13, 5, 5)), ('notice.png', (15, 15, 10, 10)),
    ('account/whitebackground.png', (13, 13, 5, 5)), ('account/greybackground.png', (13, 13, 5, 5)),
    ('account/inputdata.png', (13, 13, 5, 5)), ('friend/1.png', (13, 13, 5, 5)), ('friend/1.png', (10, 10, 40, 30)),
    ('friend/2.png', (10, 10, 40, 30)), ('share/button/green9btn.png', (10, 10, 5, 5)), ('share/text.png', (13, 13, 5, 5)),
    ('rank/mail_background.png', (5, 5, 1, 1)), ('rank/mail_top.png', (5, 5, 1, 1)), ('rank/myrank.png', (13, 13, 5, 5)),
    ('shop/skin_bg.png', (15, 15, 10, 10)), ('shop/skin_bg2.png', (15, 15, 10, 10)), ('shop/effect_bg.png', (15, 15, 10, 10)),
    ('shop/effect_bg2.png', (15, 15, 10, 10)), ('shop/text_bg1.png', (13, 13, 5, 5)), ('mail/background.png', (13, 13, 5, 5)),
]
# The friends screen also cuts its third tab from "friend/accept.png" with insets 10,10,40,30, while the
# waiting room takes the rectangle 0,0,94,37 of the same picture: the picture is 94 x 37, so for that one
# use the engine clamps the centre rectangle to the picture (the tab is 50 high and stretches the middle).
CLAMPED_INSETS = [('friend/accept.png', (10, 10, 40, 30))]

# pictures that must share a size with another
SAME_SIZE = [('account/0.png', 'main/head.png'), ('game/speed_down.png', 'game/speed.png')]

PARTICLE_KEYS = [
    'maxParticles', 'duration', 'emitterType', 'angle', 'angleVariance', 'speed', 'speedVariance',
    'particleLifespan', 'particleLifespanVariance', 'gravityx', 'gravityy', 'radialAcceleration',
    'radialAccelVariance', 'tangentialAcceleration', 'tangentialAccelVariance', 'sourcePositionx',
    'sourcePositiony', 'sourcePositionVariancex', 'sourcePositionVariancey', 'startParticleSize',
    'startParticleSizeVariance', 'finishParticleSize', 'finishParticleSizeVariance', 'rotationStart',
    'rotationStartVariance', 'rotationEnd', 'rotationEndVariance',
    'startColorRed', 'startColorGreen', 'startColorBlue', 'startColorAlpha',
    'startColorVarianceRed', 'startColorVarianceGreen', 'startColorVarianceBlue', 'startColorVarianceAlpha',
    'finishColorRed', 'finishColorGreen', 'finishColorBlue', 'finishColorAlpha',
    'finishColorVarianceRed', 'finishColorVarianceGreen', 'finishColorVarianceBlue', 'finishColorVarianceAlpha',
    'maxRadius', 'maxRadiusVariance', 'minRadius', 'rotatePerSecond', 'rotatePerSecondVariance',
    'blendFuncSource', 'blendFuncDestination', 'textureFileName',
]

MIN_SKINS = 21
ROBOT_EFFECTS = range(500, 508)
SIZE_LIMIT = 30 * 1024 * 1024
