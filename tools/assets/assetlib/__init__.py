"""Drawing library of the asset generator: every picture, sheet, particle file, catalogue, text and
sound of the game is made from code here, so the pack can be redrawn byte for byte."""
